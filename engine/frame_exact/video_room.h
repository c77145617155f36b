// Where a frame-exact cut puts its re-encoded pictures: in the packets the
// copy turns into padding (the source's padding, and the video it leaves
// out), each pack keeping its size and its clock reference. This counts the
// room there is before the kept video or from its end on.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "exact/cut_inputs.h"
#include "exact/pack_reader.h"

namespace splicery {

// Payload a padding packet of `size` bytes takes as a video packet with both time stamps.
std::int64_t SlotRoom(std::size_t size, bool mpeg2);

// The room a packet gives when the copy pads it: padding already, another
// video stream, or the cut's video outside [keep_from, keep_to); 0 when the copy keeps it.
std::int64_t RoomWhenPadded(const CutInputs& cut, const PackView& pack, const PacketSpan& packet,
                            std::int64_t keep_from, std::int64_t keep_to);

struct RoomBefore {
  std::int64_t room = 0;
  std::int64_t video_start_packet = 0;  // logical offset of the packet holding the first video byte kept
};

// From the pack at `from` (a logical offset) to the packet holding the cut's first video byte.
RoomBefore RoomBeforeVideo(const CutInputs& cut, std::int64_t from);

struct RoomAfter {
  std::int64_t room = 0;
  // Logical offsets: after the last pack that gives the room, and of the
  // packet holding the first video byte after the kept video.
  std::int64_t end = 0;
  std::int64_t video_end_packet = 0;
};

// From the pack at `from` on, until `wanted` bytes of room after the byte
// `free_from` of the video (logical offsets), or the stream's end.
RoomAfter RoomAfterVideo(const CutInputs& cut, std::int64_t from, std::int64_t free_from, std::int64_t wanted);

// The bound of the cut's video buffer, in bytes: the system header's or a
// video packet's STD buffer field, from `from` on; 0 when neither is near.
std::int64_t VideoBufferBound(const CutInputs& cut, std::int64_t from);

// The STD buffer field of the cut's first video packet that has one, from `from` on; empty when none does.
std::vector<std::uint8_t> VideoBufferField(const CutInputs& cut, std::int64_t from);

}  // namespace splicery
