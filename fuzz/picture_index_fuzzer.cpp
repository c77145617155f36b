// Fuzzes the picture index and the decoding of indexed pictures: the input is
// the source, in raw sectors when it starts as a DAT file does.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "index/picture_index.h"
#include "pictures/picture_decoder.h"
#include "scratch_files.h"

namespace {

using namespace splicery;

constexpr std::int64_t kCdxaHeaderSize = 44;

StreamGeometry GeometryOf(const std::uint8_t* data, std::size_t size) {
  const auto size64 = static_cast<std::int64_t>(size);
  // The length is tested before each comparison, so an input shorter than the pattern is not read
  // past its end and falls through to the plain case.
  if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0) return {true, kCdxaHeaderSize, size64};
  if (size >= kCdSyncPattern.size() && std::memcmp(data, kCdSyncPattern.data(), kCdSyncPattern.size()) == 0) {
    return {true, 0, size64};
  }
  return {false, 0, size64};
}

// Whatever the bytes, the index's records lie inside the file and agree with each other.
void CheckIndex(const PictureIndex& index, const StreamGeometry& geometry) {
  for (const PictureEntry& picture : index.pictures) {
    // Four bytes from the picture's offset must fit: in a source of 100 bytes the last offset
    // accepted is 96.
    if (picture.PictureOffset() < 0 || picture.PictureOffset() + 4 > geometry.size) {
      fuzz::Violated("a picture lies outside the source");
    }
    if (picture.CutStart() < 0 || picture.CutStart() > picture.PictureOffset()) {
      fuzz::Violated("a cut starts after its picture");
    }
  }
  std::uint64_t counted = 0;
  for (const GopEntry& gop : index.gops) {
    // The running total is where the next group must begin. Groups of 3 and 5 pictures have to
    // start at 0 and 3 and leave the total at 8.
    if (gop.first_picture != counted) fuzz::Violated("groups of pictures overlap or leave gaps");
    counted += gop.picture_count;
    if (gop.sequence_header != kNoSequenceHeader && gop.sequence_header >= index.sequence_headers.size()) {
      fuzz::Violated("a group refers to a sequence header that is not there");
    }
  }
  // Catches pictures after the last group, which the loop cannot see.
  if (counted != index.pictures.size()) fuzz::Violated("the groups do not hold every picture");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::ScratchSource file(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::unique_ptr<ByteSource> source = file.Open();
  const StreamGeometry geometry = GeometryOf(data, size);
  const PictureIndex index = BuildPictureIndex(*source, geometry);
  CheckIndex(index, geometry);
  // Decodes the two ends of the index, the same picture twice if there is one. Without the guard,
  // size() - 1 would wrap round on an empty index. The results are dropped: the calls only have to
  // return.
  if (!index.pictures.empty()) {
    DecodePicture(*source, geometry, index, 0);
    DecodePicture(*source, geometry, index, static_cast<std::uint32_t>(index.pictures.size() - 1));
  }
  return 0;
}
