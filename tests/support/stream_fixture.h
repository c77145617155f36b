// Tiny MPEG-1 program streams and DAT files built byte by byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "disc/cd_sector.h"
#include "mpeg/pack_packets.h"
#include "mpeg/stream_syntax.h"

namespace splicery::fixture {

using Bytes = std::vector<std::uint8_t>;

inline Bytes& operator+=(Bytes& to, const Bytes& more) {
  to.insert(to.end(), more.begin(), more.end());
  return to;
}

inline Bytes operator+(Bytes a, const Bytes& b) { return a += b; }

// Bytes that hold no start code prefix.
inline Bytes Filler(std::size_t count, std::uint8_t value = 0xFF) { return Bytes(count, value); }

// Deterministic bytes from `lowest` to 255: with a lowest of 1 they hold no
// start code and no sync pattern.
inline Bytes RandomBytes(std::size_t count, unsigned seed, int lowest = 0) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> byte(lowest, 255);
  Bytes bytes(count);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(byte(generator));
  return bytes;
}

inline Bytes StartCode(std::uint8_t code) { return {0x00, 0x00, 0x01, code}; }

inline Bytes WithLength(std::uint8_t code, std::size_t length) {
  Bytes bytes = StartCode(code);
  bytes.push_back(static_cast<std::uint8_t>(length >> 8));
  bytes.push_back(static_cast<std::uint8_t>(length & 0xFF));
  return bytes;
}

// 00 00 01 BA | 33-bit system clock reference between marker bits | 22-bit
// mux rate between marker bits.
inline Bytes PackHeader(int mux_rate = 3528, std::uint64_t clock = 0) {
  const std::uint32_t field = (1u << 23) | (static_cast<std::uint32_t>(mux_rate) << 1) | 1u;
  Bytes bytes = StartCode(kPackCode);
  bytes += Bytes{static_cast<std::uint8_t>(0x21 | ((clock >> 29) & 0x0E)), static_cast<std::uint8_t>(clock >> 22),
                 static_cast<std::uint8_t>(((clock >> 14) & 0xFE) | 1), static_cast<std::uint8_t>(clock >> 7),
                 static_cast<std::uint8_t>(((clock << 1) & 0xFE) | 1)};
  bytes += Bytes{static_cast<std::uint8_t>(field >> 16), static_cast<std::uint8_t>(field >> 8),
                 static_cast<std::uint8_t>(field)};
  return bytes;
}

// An MPEG-2 program stream's pack header: '01', the 33-bit clock reference
// between marker bits, a zero extension, the mux rate, and `stuffing` bytes.
inline Bytes Mpeg2PackHeader(std::uint64_t clock = 0, int stuffing = 0, int mux_rate = 25200) {
  Bytes bytes = StartCode(kPackCode);
  bytes += Bytes{static_cast<std::uint8_t>(0x44 | ((clock >> 27) & 0x38) | ((clock >> 28) & 0x03)),
                 static_cast<std::uint8_t>(clock >> 20),
                 static_cast<std::uint8_t>(((clock >> 12) & 0xF8) | 0x04 | ((clock >> 13) & 0x03)),
                 static_cast<std::uint8_t>(clock >> 5),
                 static_cast<std::uint8_t>(((clock << 3) & 0xF8) | 0x04),
                 0x01};
  bytes += Bytes{static_cast<std::uint8_t>(mux_rate >> 14), static_cast<std::uint8_t>(mux_rate >> 6),
                 static_cast<std::uint8_t>((mux_rate << 2) | 0x03), static_cast<std::uint8_t>(0xF8 | stuffing)};
  return bytes + Filler(static_cast<std::size_t>(stuffing));
}

// 00 00 01 BB | length | `header_length` bytes of header data.
inline Bytes SystemHeader(std::size_t header_length = 12) {
  return WithLength(kSystemHeaderCode, header_length) + Filler(header_length, 0x80);
}

// 00 00 01 B3 | 12-bit width, 12-bit height | aspect and rate codes | 4 more bytes.
inline Bytes SequenceHeader(int width = 352, int height = 240, int aspect_code = 1, int rate_code = 4) {
  return StartCode(kSequenceHeaderCode) + Bytes{static_cast<std::uint8_t>(width >> 4),
                                                static_cast<std::uint8_t>((width & 0x0F) << 4 | height >> 8),
                                                static_cast<std::uint8_t>(height & 0xFF),
                                                static_cast<std::uint8_t>(aspect_code << 4 | rate_code),
                                                0x12,
                                                0x34,
                                                0x56,
                                                0x78};
}

inline Bytes GroupOfPicturesHeader() { return StartCode(kGroupOfPicturesCode) + Bytes{0x00, 0x08, 0x00, 0x00}; }

enum class PictureType { Intra = 1, Predicted = 2, Bidirectional = 3 };

// 00 00 01 00 | 10-bit temporal reference, 3-bit picture_coding_type, and a
// vbv_delay of 0xFFFF (variable rate).
inline Bytes PictureHeader(PictureType type, int temporal_reference = 0) {
  return StartCode(kPictureCode) +
         Bytes{static_cast<std::uint8_t>(temporal_reference >> 2),
               static_cast<std::uint8_t>((temporal_reference & 3) << 6 | static_cast<int>(type) << 3 | 0x07), 0xFF,
               0xF8};
}

inline Bytes Packet(std::uint8_t stream_code, const Bytes& data) { return WithLength(stream_code, data.size()) + data; }
inline Bytes VideoPacket(const Bytes& data) { return Packet(kVideoStream0Code, data); }
inline Bytes AudioPacket(const Bytes& data) { return Packet(0xC0, data); }
// A packet under an MPEG-2 PES header: flags, a PTS when given, `stuffing` bytes.
inline Bytes Mpeg2Packet(std::uint8_t stream_code, std::optional<std::uint64_t> pts, const Bytes& data,
                         int stuffing = 0) {
  Bytes header = {0x81, static_cast<std::uint8_t>(pts ? 0x80 : 0x00),
                  static_cast<std::uint8_t>((pts ? kTimeStampSize : 0) + static_cast<std::size_t>(stuffing))};
  if (pts) {
    const auto stamp = TimeStampBytes(0x2, *pts);
    header.insert(header.end(), stamp.begin(), stamp.end());
  }
  return Packet(stream_code, header + Filler(static_cast<std::size_t>(stuffing)) + data);
}
inline Bytes PaddingPacket(std::size_t length) { return WithLength(kPaddingStreamCode, length) + Filler(length); }

// A pack of exactly `size` bytes: its header, the given packets, then padding.
inline Bytes Pack(const Bytes& packets, std::size_t size, int mux_rate = 3528) {
  Bytes pack = PackHeader(mux_rate) + packets;
  if (pack.size() + kPacketHeaderSize <= size) pack += PaddingPacket(size - pack.size() - kPacketHeaderSize);
  pack.resize(size, 0xFF);
  return pack;
}

// `count` packs of one packet each, as a stream carries them after its first
// pack: an audio packet in every third, otherwise a video packet whose picture
// is I in every fifth pack, P or B in the others.
inline Bytes MixedPacks(int count, std::size_t size, int mux_rate) {
  Bytes packs;
  for (int i = 1; i <= count; ++i) {
    if (i % 3 == 0) {
      packs += Pack(AudioPacket(Filler(400, 0x55)), size, mux_rate);
    } else {
      const PictureType type = i % 5 == 0 ? PictureType::Intra
                               : i % 2    ? PictureType::Predicted
                                          : PictureType::Bidirectional;
      packs += Pack(VideoPacket(PictureHeader(type) + Filler(500, 0x33)), size, mux_rate);
    }
  }
  return packs;
}

// 00 00 01 B9, which closes every target.
inline Bytes EndCode() { return {kEndCodeBytes.begin(), kEndCodeBytes.end()}; }

inline bool EndsWithEndCode(const Bytes& bytes) {
  return bytes.size() >= kEndCodeBytes.size() &&
         std::equal(kEndCodeBytes.begin(), kEndCodeBytes.end(),
                    bytes.end() - static_cast<std::ptrdiff_t>(kEndCodeBytes.size()));
}

// The system headers in a stream's bytes (or a DAT file's), each once, in the order they come.
inline std::vector<Bytes> DistinctSystemHeaders(const Bytes& bytes) {
  std::vector<Bytes> headers;
  const Bytes code = StartCode(kSystemHeaderCode);
  for (auto at = std::search(bytes.begin(), bytes.end(), code.begin(), code.end());
       bytes.end() - at >= static_cast<std::ptrdiff_t>(kSystemHeaderFixedSize);
       at = std::search(at + 1, bytes.end(), code.begin(), code.end())) {
    const auto size = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(kSystemHeaderFixedSize) +
                                                  (std::size_t{at[4]} << 8 | at[5]));
    if (bytes.end() - at < size) break;
    const Bytes header(at, at + size);
    if (std::find(headers.begin(), headers.end(), header) == headers.end()) headers.push_back(header);
  }
  return headers;
}

// The 44-byte RIFF/CDXA header in front of the raw sectors of a DAT file.
inline Bytes CdxaHeader(std::size_t sector_bytes) {
  const auto le32 = [](std::uint32_t v) {
    return Bytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
                 static_cast<std::uint8_t>(v >> 24)};
  };
  return Bytes{'R', 'I', 'F', 'F'} + le32(static_cast<std::uint32_t>(sector_bytes + 36)) +
         Bytes{'C', 'D', 'X', 'A', 'f', 'm', 't', ' '} + le32(16) + Filler(16, 0x00) + Bytes{'d', 'a', 't', 'a'} +
         le32(static_cast<std::uint32_t>(sector_bytes));
}

// One raw sector: sync | address header and subheader | 2324 bytes of user
// data (padded with 0xFF) | error-detection code.
inline Bytes RawSector(Bytes user_data) {
  user_data.resize(kSectorUserDataSize, 0xFF);
  const Bytes sync(kCdSyncPattern.begin(), kCdSyncPattern.end());
  return sync + Bytes{0x00, 0x02, 0x00, 0x02, 0x01, 0x01, 0x64, 0x0F, 0x01, 0x01, 0x64, 0x0F} + user_data +
         Bytes{0xDE, 0xAD, 0xBE, 0xEF};
}

// A DAT file: the CDXA header, then one raw sector per user-data block.
inline Bytes DatFile(const std::vector<Bytes>& sectors_user_data) {
  Bytes sectors;
  for (const Bytes& user_data : sectors_user_data) sectors += RawSector(user_data);
  return CdxaHeader(sectors.size()) + sectors;
}

// A VCD-like plain stream head: pack | system header | video packet holding a
// sequence header then a GOP and an I picture; padded to `size` bytes.
inline Bytes PlainStream(std::size_t size, int mux_rate = 3528, int rate_code = 4) {
  const Bytes video =
      SequenceHeader(352, 240, 1, rate_code) + GroupOfPicturesHeader() + PictureHeader(PictureType::Intra);
  Bytes stream = PackHeader(mux_rate) + SystemHeader() + VideoPacket(video + Filler(100));
  stream.resize(size, 0xFF);
  return stream;
}

// The shape of a stream of whole packs that players accept: a system header
// for one video and one audio stream in the first pack, and one video packet
// in every pack, whose picture is intra-coded (behind a sequence header and a
// closed GOP) every few packs.
struct StreamShape {
  int packs = 40;
  int mux_rate = 3528;  // units of 50 bytes per second, as on a Video CD
  int rate_code = 4;    // 29.97 pictures per second
  int intra_every = 4;
  bool stamped = false;  // every video packet carries its picture's PTS
};

inline constexpr std::size_t kShapedPlainPackSize = 2048;

// pack header | [system header] | video packet (a PTS, if stamped): [sequence
// header 352 x 240, aspect code 12 | closed GOP] | picture header | filler
// without start codes that differs from pack to pack, to `size` bytes.
inline Bytes ShapedPack(int index, std::size_t size, const StreamShape& shape) {
  const std::uint32_t bound = (1u << 23) | (static_cast<std::uint32_t>(shape.mux_rate) << 1) | 1u;
  Bytes pack = PackHeader(shape.mux_rate, 1200u * static_cast<std::uint64_t>(index));
  if (index == 0) {
    // rate bound | one audio stream at most | one video stream | video stream 0 and its buffer bound
    pack += WithLength(kSystemHeaderCode, 9) + Bytes{static_cast<std::uint8_t>(bound >> 16),
                                                     static_cast<std::uint8_t>(bound >> 8),
                                                     static_cast<std::uint8_t>(bound),
                                                     0x04,
                                                     0xE1,
                                                     0xFF,
                                                     0xE0,
                                                     0xE0,
                                                     0x2E};
  }
  // A PTS of the picture's own time at 29.97 pictures a second, or the marker of none.
  const auto stamp = TimeStampBytes(0x2, 9000 + 3003u * static_cast<std::uint64_t>(index));
  Bytes data = shape.stamped ? Bytes(stamp.begin(), stamp.end()) : Bytes{0x0F};
  const bool intra = index % shape.intra_every == 0;
  if (intra) {
    // bit rate 2875, marker, VBV buffer size 20, no quantiser matrices
    const std::uint32_t tail = (2875u << 14) | (1u << 13) | (20u << 3);
    data += StartCode(kSequenceHeaderCode) + Bytes{0x16,
                                                   0x00,
                                                   0xF0,
                                                   static_cast<std::uint8_t>(0xC0 | shape.rate_code),
                                                   static_cast<std::uint8_t>(tail >> 24),
                                                   static_cast<std::uint8_t>(tail >> 16),
                                                   static_cast<std::uint8_t>(tail >> 8),
                                                   static_cast<std::uint8_t>(tail)};
    data += StartCode(kGroupOfPicturesCode) + Bytes{0x00, 0x08, 0x00, 0x40};
  }
  data += PictureHeader(intra ? PictureType::Intra : PictureType::Predicted, index % shape.intra_every);
  const std::size_t room = size - pack.size() - kPacketHeaderSize;
  for (int i = 0; data.size() < room; ++i) data.push_back(static_cast<std::uint8_t>(0x40 + (index + i) % 0x3F));
  return pack + VideoPacket(data);
}

// Packs of 2048 bytes.
inline Bytes ShapedPlainStream(const StreamShape& shape) {
  Bytes stream;
  for (int i = 0; i < shape.packs; ++i) stream += ShapedPack(i, kShapedPlainPackSize, shape);
  return stream;
}

// A plain stream whose analysis counts exactly `frames` frames: 25 pictures
// a second and a size half a frame above `frames` at a small mux rate.
inline Bytes PlainStreamOfFrames(int frames) {
  // Four packs at least, so that the analysis finds all it reads.
  const int smallest = 4 * static_cast<int>(kShapedPlainPackSize);
  const int mux_rate = std::max(1, (smallest + 2 * frames - 1) / (2 * frames));
  // Frames = size * 25 / (mux rate * 50): two bytes a frame per unit of mux rate.
  const std::size_t size = std::size_t{2} * static_cast<std::size_t>(frames) * mux_rate + mux_rate;
  const StreamShape shape{
      .packs = static_cast<int>(size / kShapedPlainPackSize) + 1, .mux_rate = mux_rate, .rate_code = 3};
  Bytes stream = ShapedPlainStream(shape);
  stream.resize(size);
  return stream;
}

// The CDXA header, then one raw sector per pack of 2324 bytes: sync | address
// (sector number in its second) | mode 2 | form 2 video subheader, twice |
// the pack | a zero error-detection code.
inline Bytes ShapedDatFile(const StreamShape& shape) {
  Bytes sectors;
  for (int i = 0; i < shape.packs; ++i) {
    sectors += Bytes(kCdSyncPattern.begin(), kCdSyncPattern.end());
    sectors +=
        Bytes{0x00, 0x02, static_cast<std::uint8_t>(i % 75), 0x02, 0x01, 0x01, 0x62, 0x0F, 0x01, 0x01, 0x62, 0x0F};
    sectors += ShapedPack(i, kSectorUserDataSize, shape) + Bytes(kSectorTrailerSize, 0x00);
  }
  return CdxaHeader(sectors.size()) + sectors;
}

// The user data of every whole sector of a DAT file made by ShapedDatFile.
inline Bytes UserDataOf(const Bytes& dat) {
  constexpr std::size_t kCdxaHeaderSize = 44;
  Bytes data;
  for (std::size_t at = kCdxaHeaderSize; at + kRawSectorSize <= dat.size(); at += kRawSectorSize) {
    const auto user_data = dat.begin() + static_cast<std::ptrdiff_t>(at + kSectorHeaderSize);
    data.insert(data.end(), user_data, user_data + kSectorUserDataSize);
  }
  return data;
}

}  // namespace splicery::fixture

namespace splicery {
// Byte fixtures join with + wherever the engine's namespace is open.
using fixture::operator+;
using fixture::operator+=;
}  // namespace splicery
