// The sources of the bad-input table, built byte by byte.
#pragma once

#include <cstdint>
#include <random>

#include "stream_fixture.h"

namespace splicery::bad_source {

using namespace fixture;

// A low mux rate makes a small file last many frames, so a cut has room.
inline constexpr int kMuxRate = 100;
inline constexpr std::size_t kPackSize = 2324;
inline constexpr int kFollowingPacks = 16;

// Pack header | system header | first video packet: sequence header, GOP, I picture, filler.
inline Bytes FirstVideoData() {
  return SequenceHeader() + GroupOfPicturesHeader() + PictureHeader(PictureType::Intra) + Filler(300);
}

// Packs 1 to 16 after the first.
inline Bytes FollowingPacks() { return MixedPacks(kFollowingPacks, kPackSize, kMuxRate); }

// 17 packs of 2324 bytes (39,508 bytes, 236 frames); I pictures in packs 0, 5, 10 and 15.
inline Bytes Cuttable() {
  return Pack(SystemHeader() + VideoPacket(FirstVideoData()), kPackSize, kMuxRate) + FollowingPacks();
}

// The CDXA header, then one sector per pack of Cuttable(): 44 + 17 × 2352 = 40,028 bytes.
inline Bytes CuttableDat() {
  const Bytes plain = Cuttable();
  std::vector<Bytes> sectors;
  for (std::size_t at = 0; at < plain.size(); at += kPackSize) {
    sectors.emplace_back(plain.begin() + static_cast<std::ptrdiff_t>(at),
                         plain.begin() + static_cast<std::ptrdiff_t>(at + kPackSize));
  }
  return DatFile(sectors);
}

inline constexpr std::size_t kCdxaHeaderSize = 44;

// Ends 1000 bytes into its 17th sector (24 header bytes, then 976 bytes of user data).
inline Bytes DatCutInSector() {
  Bytes dat = CuttableDat();
  dat.resize(kCdxaHeaderSize + 16 * kRawSectorSize + 1000);
  return dat;
}

// Sectors 6 to 8 overwritten with noise: no sync pattern, no start code.
inline Bytes DatWithGarbageSectors() {
  Bytes dat = CuttableDat();
  const Bytes noise = RandomBytes(3 * kRawSectorSize, 7, 1);
  std::copy(noise.begin(), noise.end(),
            dat.begin() + static_cast<std::ptrdiff_t>(kCdxaHeaderSize + 6 * kRawSectorSize));
  return dat;
}

inline Bytes MuxRateZero() {
  return Pack(SystemHeader() + VideoPacket(FirstVideoData()), kPackSize, 0) + FollowingPacks();
}

// A sequence header and filler in front of Cuttable(): the first analysis of the
// program meets it before any pack header.
inline Bytes SequenceBeforePack() { return SequenceHeader() + Filler(100) + Cuttable(); }

// The first pack, 8000 bytes long, holds a system header of length 5000, so the
// lead-in (5018 bytes) does not fit the 3000-byte work buffer; 45,184 bytes, 270 frames.
inline Bytes LongSystemHeader() {
  return Pack(SystemHeader(5000) + VideoPacket(FirstVideoData()), 8000, kMuxRate) + FollowingPacks();
}

// Pack header | system header | video packet of 60,000 data bytes | packs 1 to 16:
// 97,220 bytes, 582 frames.
inline Bytes LongFirstVideoPacket() {
  Bytes data = FirstVideoData();
  data.resize(60000, 0xFF);
  return PackHeader(kMuxRate) + SystemHeader() + VideoPacket(data) + FollowingPacks();
}

// The first video packet (218 data bytes) ends with a GOP start code and two
// more bytes: no room for a padding packet and its 0x0F byte.
inline Bytes GopInLastSixBytes() {
  const Bytes gop = GroupOfPicturesHeader();
  const Bytes data = SequenceHeader() + Filler(200) + Bytes(gop.begin(), gop.begin() + 6);
  return Pack(SystemHeader() + VideoPacket(data), kPackSize, kMuxRate) + FollowingPacks();
}

}  // namespace splicery::bad_source
