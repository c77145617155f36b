// Byte fixtures for the picture index beyond stream_fixture.h: video packets
// with a real MPEG-1 packet header, pictures with a temporal reference, GOP
// flags, and an open source file indexed in one call.
#pragma once

#include <algorithm>

#include "bytes/file_source.h"
#include "index/picture_index.h"
#include "stream_fixture.h"
#include "temp_file.h"

namespace splicery::fixture {

// 00 00 01 stream | length | `header` (stuffing, buffer size, time stamps) | data.
inline Bytes VideoPacketWith(const Bytes& header, const Bytes& data, std::uint8_t stream = kVideoStream0Code) {
  return Packet(stream, header + data);
}

// A packet whose header says "no time stamps" (0F).
inline Bytes Mpeg1VideoPacket(const Bytes& data, std::uint8_t stream = kVideoStream0Code) {
  return VideoPacketWith({0x0F}, data, stream);
}

// 00 00 01 00 | 10-bit temporal reference, 3-bit coding type, VBV delay.
inline Bytes PictureHeaderAt(int temporal_reference, int coding_type) {
  return StartCode(kPictureCode) + Bytes{static_cast<std::uint8_t>(temporal_reference >> 2),
                                         static_cast<std::uint8_t>((temporal_reference & 0x03) << 6 | coding_type << 3),
                                         0xFF, 0xF8};
}
inline Bytes PictureHeaderAt(int temporal_reference, PictureType type) {
  return PictureHeaderAt(temporal_reference, static_cast<int>(type));
}

// 00 00 01 B8 | 25-bit time code, closed_gop, broken_link, 5 zero bits.
inline Bytes GopHeader(bool closed, bool broken_link) {
  return StartCode(kGroupOfPicturesCode) +
         Bytes{0x00, 0x08, 0x00, static_cast<std::uint8_t>((closed ? 0x40 : 0) | (broken_link ? 0x20 : 0))};
}

// A plain stream's bytes as the user data of consecutive sectors.
inline std::vector<Bytes> SectorUserData(const Bytes& plain) {
  std::vector<Bytes> sectors;
  for (std::size_t at = 0; at < plain.size(); at += kSectorUserDataSize) {
    const std::size_t end = std::min(plain.size(), at + kSectorUserDataSize);
    sectors.emplace_back(plain.begin() + static_cast<std::ptrdiff_t>(at),
                         plain.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return sectors;
}

inline constexpr std::int64_t kCdxaHeaderSize = 44;

inline StreamGeometry PlainGeometry(const Bytes& bytes) { return {false, 0, static_cast<std::int64_t>(bytes.size())}; }
inline StreamGeometry DatGeometry(const Bytes& bytes) {
  return {true, kCdxaHeaderSize, static_cast<std::int64_t>(bytes.size())};
}

// A fixture written to a file and opened for reading.
class OpenFixture {
 public:
  OpenFixture(const Bytes& bytes, bool raw_sectors)
      : geometry_(raw_sectors ? DatGeometry(bytes) : PlainGeometry(bytes)),
        source_(FileSource::Open(folder_.Write("source", bytes))) {}

  const ByteSource& Source() const { return *source_; }
  const StreamGeometry& Geometry() const { return geometry_; }
  PictureIndex Index() const { return BuildPictureIndex(*source_, geometry_); }

 private:
  TempFolder folder_;
  StreamGeometry geometry_;
  std::unique_ptr<FileSource> source_;
};

inline PictureIndex IndexOf(const Bytes& bytes, bool raw_sectors = false) {
  return OpenFixture(bytes, raw_sectors).Index();
}

inline std::string TypeLetters(const PictureIndex& index) {
  std::string letters;
  for (const PictureEntry& picture : index.pictures) letters += PictureTypeLetter(picture.Type());
  return letters;
}

}  // namespace splicery::fixture
