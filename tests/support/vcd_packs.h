// Plain streams of 2324-byte packs, as a Video CD carries them.
#pragma once

#include "stream_fixture.h"

namespace splicery::fixture {

inline constexpr std::size_t kVcdPackSize = 2324;

// pack header | video packet: picture header of the given type | padding
inline Bytes VideoPack(PictureType type, std::size_t size = kVcdPackSize) {
  return Pack(VideoPacket(PictureHeader(type) + Filler(50)), size);
}

// pack header | audio packet | padding
inline Bytes AudioPack(std::size_t size = kVcdPackSize) { return Pack(AudioPacket(Filler(100)), size); }

// pack header | system header | video packet: sequence header | padding
inline Bytes HeadPack(std::size_t system_header_length = 12) {
  return Pack(SystemHeader(system_header_length) + VideoPacket(SequenceHeader() + Filler(20)), kVcdPackSize);
}

inline Bytes Joined(const std::vector<Bytes>& packs) {
  Bytes stream;
  for (const Bytes& pack : packs) stream += pack;
  return stream;
}

}  // namespace splicery::fixture
