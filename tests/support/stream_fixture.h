// Tiny MPEG-1 program streams and DAT files built byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stream_layout.h"

namespace splicery::fixture {

using Bytes = std::vector<std::uint8_t>;

inline Bytes& operator+=(Bytes& to, const Bytes& more) {
  to.insert(to.end(), more.begin(), more.end());
  return to;
}

inline Bytes operator+(Bytes a, const Bytes& b) { return a += b; }

// Bytes that hold no start code prefix.
inline Bytes Filler(std::size_t count, std::uint8_t value = 0xFF) { return Bytes(count, value); }

inline Bytes StartCode(std::uint8_t code) { return {0x00, 0x00, 0x01, code}; }

inline Bytes WithLength(std::uint8_t code, std::size_t length) {
  Bytes bytes = StartCode(code);
  bytes.push_back(static_cast<std::uint8_t>(length >> 8));
  bytes.push_back(static_cast<std::uint8_t>(length & 0xFF));
  return bytes;
}

// 00 00 01 BA | 5 bytes of clock reference | 22-bit mux rate between marker bits.
inline Bytes PackHeader(int mux_rate = 3528) {
  const std::uint32_t field = (1u << 23) | (static_cast<std::uint32_t>(mux_rate) << 1) | 1u;
  Bytes bytes = StartCode(kPackCode) + Bytes{0x21, 0x00, 0x01, 0x00, 0x01};
  bytes += Bytes{static_cast<std::uint8_t>(field >> 16), static_cast<std::uint8_t>(field >> 8),
                 static_cast<std::uint8_t>(field)};
  return bytes;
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

// 00 00 01 00 | temporal reference and picture_coding_type in bits 5..3 of byte 5.
inline Bytes PictureHeader(PictureType type) {
  return StartCode(kPictureCode) + Bytes{0x00, static_cast<std::uint8_t>(static_cast<int>(type) << 3), 0xFF, 0xF8};
}

inline Bytes Packet(std::uint8_t stream_code, const Bytes& data) { return WithLength(stream_code, data.size()) + data; }
inline Bytes VideoPacket(const Bytes& data) { return Packet(kVideoStream0Code, data); }
inline Bytes AudioPacket(const Bytes& data) { return Packet(0xC0, data); }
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

}  // namespace splicery::fixture

namespace splicery {
// Byte fixtures join with + wherever the engine's namespace is open.
using fixture::operator+;
using fixture::operator+=;
}  // namespace splicery
