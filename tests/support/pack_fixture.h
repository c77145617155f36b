// A pack of two packets whose header fields are known, and its parse.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "mpeg/pack_packets.h"
#include "stream_fixture.h"

namespace splicery::fixture {

// A packet header's time stamp field: PTS prefix 0010 and the 33-bit value.
inline Bytes Pts(std::uint64_t ticks) {
  const auto bytes = TimeStampBytes(0x2, ticks);
  return {bytes.begin(), bytes.end()};
}

// pack header | video packet: STD buffer field, PTS 9000, payload 0..99 | audio packet: no stamps, 40 bytes
inline Bytes TwoPacketPack() {
  Bytes payload(100);
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i + 1);
  return fixture::PackHeader() + fixture::VideoPacket(Bytes{0x60, 0x2E} + Pts(9000) + payload) +
         fixture::AudioPacket(Bytes{0x0F} + fixture::Filler(40, 0x55));
}

inline PackSpan Parsed(const Bytes& pack) {
  const std::optional<PackSpan> parsed = ParsePack(pack, false);
  EXPECT_TRUE(parsed);
  return parsed.value_or(PackSpan{});
}

}  // namespace splicery::fixture
