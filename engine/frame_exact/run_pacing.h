// Which packets take a frame-exact cut's re-encoded pictures. Those packets
// lie in packs whose clock is the source's: filled from the first one on, a
// run that is larger than the pictures it stands for comes long before its
// decoding times and the stream's video buffer holds more than it may.
// Paced, each packet takes what the buffer has room for when it arrives, by
// the pictures' decoding times. Where the copy's first video comes while
// the run still waits in the buffer, that video is laid again after the
// run, in the packets that carried it and the padding between them, until
// it has caught up with the source and goes on as the source has it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace splicery {

// A packet the run may take: one the copy pads, or one of the copy's video.
struct RunSlot {
  std::int64_t pack = 0;    // logical offset of its pack
  std::int64_t packet = 0;  // and of the packet
  std::int64_t size = 0;    // the packet's bytes
  std::int64_t room = 0;    // payload bytes it takes as a video packet with both stamps
  double tick = 0;          // when its payload starts to arrive, in 90 kHz ticks
  double end_tick = 0;      // and when its last byte has
  // The copy's video it carries in the source, counted from the first byte
  // kept; none when `kept_to` is not past `kept_from`.
  std::int64_t kept_from = 0;
  std::int64_t kept_to = 0;
  bool Kept() const { return kept_to > kept_from; }
};

// The run and then the copy's video as the buffer takes them, one stream.
struct RunSchedule {
  std::int64_t run_size = 0;
  std::vector<std::int64_t> starts;  // each picture's first byte, the run's then the copy's, in coded order
  std::vector<double> decodes;       // each picture's decoding time
  std::int64_t end = 0;              // where the last picture ends, as far as it is known
  std::int64_t bound = 0;            // what the buffer may hold, in bytes

  std::int64_t EndOf(std::size_t picture) const;
  // The bytes whose pictures have been decoded by `tick`.
  std::int64_t DecodedBy(double tick) const;
};

// A packet given bytes of the run, or of the copy's video laid again.
struct SlotTake {
  std::int64_t packet = 0;  // logical offset
  std::int64_t size = 0;    // the packet's bytes, which the new packet takes whole
  std::int64_t bytes = 0;   // the stream's bytes in it; 0: padding
};

struct RunPlacement {
  std::int64_t first_pack = 0;  // of the first packet that takes any of the run
  std::int64_t end = 0;         // logical offset after the last packet that does
  // Every packet that takes bytes, and every video packet of the copy laid again, in stream order.
  std::vector<SlotTake> takes;
  std::int64_t relaid = 0;  // bytes of the copy's video laid again after the run
  // The packet from which the copy's video goes on as the source has it; none when there is none.
  std::optional<std::int64_t> resumes;
};

// Where the run goes, or by how many bytes the stream was too long for the
// slots in the try that came closest.
struct Paced {
  std::optional<RunPlacement> placement;
  std::int64_t excess = 0;
};

// Places the run in `before` (padding packets before the copy's first video)
// and `window` (that video's packets and the padding between them, in
// stream order). With `relay`, the copy's first video may be laid again
// after the run; without, it stays where the source has it. No placement
// when the slots cannot take the stream in time or the buffer would hold
// more than its bound.
Paced PaceRun(const RunSchedule& schedule, std::span<const RunSlot> before, std::span<const RunSlot> window,
              bool relay);

}  // namespace splicery
