/*
 * Builds the 44-byte header that stands in front of a DAT file's raw sectors, and finds where the
 * sectors start in a file's leading bytes. Both directions use the same tag constants, so a header
 * made here is recognised again. Writing goes through a cursor that appends the fields in file
 * order.
 */
#include "disc/dat_container.h"

#include <algorithm>
#include <string_view>

#include "disc/cd_sector.h"

namespace splicery {

namespace {

constexpr std::string_view kRiffTag = "RIFF";
constexpr std::string_view kCdxaTag = "CDXA";
constexpr std::string_view kFormatTag = "fmt ";
constexpr std::string_view kDataTag = "data";
constexpr std::uint32_t kFormatChunkSize = 16;
// The RIFF size counts everything after its own field: the header's last 36 bytes and the data.
constexpr std::uint32_t kRiffSizeOverData = kRiffCdxaHeaderSize - 8;
constexpr std::size_t kCdxaTagOffset = 8;

// Each call writes at at_ and moves it on, so calls must follow the field order and stay within
// the array. MakeRiffCdxaHeader's pieces fill it exactly: 4 + 4 + 4 + 4 + 4 + 14 + 2 + 4 + 4 = 44.
class HeaderWriter {
 public:
  explicit HeaderWriter(RiffCdxaHeader& header) : header_(header) {}
  void Text(std::string_view text) {
    for (const char c : text) header_[at_++] = static_cast<std::uint8_t>(c);
  }
  void LittleEndian32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) header_[at_++] = static_cast<std::uint8_t>(value >> shift);
  }
  void Bytes(std::span<const std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), header_.begin() + static_cast<std::ptrdiff_t>(at_));
    at_ += bytes.size();
  }
  void Skip(std::size_t count) { at_ += count; }

 private:
  RiffCdxaHeader& header_;
  std::size_t at_ = 0;
};

bool HasTag(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view tag) {
  return bytes.size() >= at + tag.size() && std::equal(tag.begin(), tag.end(), bytes.begin() + at);
}

}  // namespace

RiffCdxaHeader MakeRiffCdxaHeader(std::uint32_t data_size, const std::array<std::uint8_t, kXaRecordSize>& xa_record) {
  RiffCdxaHeader header{};
  HeaderWriter writer(header);
  writer.Text(kRiffTag);
  writer.LittleEndian32(data_size + kRiffSizeOverData);
  writer.Text(kCdxaTag);
  writer.Text(kFormatTag);
  writer.LittleEndian32(kFormatChunkSize);
  writer.Bytes(xa_record);
  // The record takes 14 of the chunk's 16 bytes; the two skipped ones stay zero from the header's
  // initialisation.
  writer.Skip(kFormatChunkSize - kXaRecordSize);
  writer.Text(kDataTag);
  writer.LittleEndian32(data_size);
  return header;
}

std::int64_t FirstSectorOffset(std::span<const std::uint8_t> head) {
  if (head.size() >= kRiffCdxaHeaderSize && HasTag(head, 0, kRiffTag) && HasTag(head, kCdxaTagOffset, kCdxaTag)) {
    return kRiffCdxaHeaderSize;
  }
  // The minimum keeps first() within range when the head is shorter than the search limit.
  const auto searched = head.first(std::min<std::size_t>(head.size(), kFirstSectorSearchLimit));
  const auto sync = std::search(searched.begin(), searched.end(), kCdSyncPattern.begin(), kCdSyncPattern.end());
  return sync == searched.end() ? 0 : sync - searched.begin();
}

}  // namespace splicery
