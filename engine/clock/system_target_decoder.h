// A model of the system target decoder that a program stream's clock
// describes: bytes arrive at the rate and times the packs give, each
// elementary stream's access units wait in a buffer of the size the stream
// declares and leave at their decoding times. Fed pack by pack, in stream
// order; tells what a player that follows the clock would meet.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>

#include "clock/clock_report.h"
#include "clock/declared_buffers.h"
#include "clock/stream_buffer.h"
#include "clock/unit_clock.h"
#include "clock/vbv_check.h"
#include "clock/video_cd_layout.h"
#include "mpeg/pack_packets.h"

namespace splicery {

class SystemTargetDecoder {
 public:
  // The findings it keeps in full; the rest are counted.
  static constexpr std::size_t kKeptFindings = 100;

  // The pack at logical offset `offset`, whose whole bytes are `bytes`.
  void Pack(std::int64_t offset, std::span<const std::uint8_t> bytes, const PackSpan& layout);
  // An end code at `offset`.
  void EndCode(std::int64_t offset);
  ClockReport Finish();

 private:
  struct Stream {
    std::unique_ptr<StreamBuffer> buffer;
    UnitClock units;
    VbvCheck vbv;
  };

  void CheckClock(std::int64_t offset, std::int64_t reference, std::uint64_t scr, long double ticks_per_byte);
  void ReadSystemHeader(std::span<const std::uint8_t> bytes, const PackSpan& layout);
  void Packet(std::span<const std::uint8_t> bytes, const PacketSpan& packet, long double first_tick,
              long double ticks_per_byte);
  Stream& StreamOf(std::uint8_t code);
  void StartUnits(std::uint8_t code, Stream& stream, const std::vector<TimedUnit>& units);
  void CheckPictures(std::uint8_t code, Stream& stream);
  void NoteLayout(const std::vector<ClockFinding>& findings);
  void Note(ClockFault fault, std::int64_t offset, std::uint8_t stream, std::int64_t unit, std::int64_t ticks,
            std::int64_t amount);
  void FinishStreams();

  ClockReport report_;
  std::map<std::uint8_t, Stream> streams_;
  DeclaredBuffers declared_;
  std::int64_t offset_ = 0;  // of the pack being read
  std::optional<std::uint64_t> last_scr_;
  std::int64_t last_reference_ = 0;
  long double last_ticks_per_byte_ = 0;
  std::int64_t last_pack_size_ = 0;
  std::optional<std::int64_t> end_code_;
  VideoCdLayout layout_;
};

}  // namespace splicery
