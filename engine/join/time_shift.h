// The times of a pack moved along: its clock reference and the time stamps
// of its packets, each stream by its own amount, so that a cut taken from
// one source plays on from where the stream before it ended.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>

#include "mpeg/stream_syntax.h"

namespace splicery {

struct TimeShift {
  std::int64_t clock = 0;  // added to the pack's clock reference, in 90 kHz ticks
  std::uint8_t video_stream_code = 0;
  std::int64_t video = 0;                      // added to the video stream's PTS and DTS
  std::map<std::uint8_t, std::int64_t> audio;  // by stream; a stream not here moves with the video
};

// The video's decoding times so far: a picture whose DTS, moved, would not
// come after the last one's (an I picture whose leading B pictures were
// left out) is decoded one picture after it instead, if that is not after
// its PTS; so is a segment's first picture whose DTS lies further on.
// Small pictures share a packet, whose stamp is the first one's that begins
// in it: the others, as a decoder takes them, come a picture after the one
// before, so the pictures are counted by their start codes.
struct DecodeOrder {
  std::optional<std::uint64_t> last_dts;  // of the last picture begun, stamped or not
  std::int64_t picture_ticks = 0;
  bool segment_start = false;  // the next DTS is a segment's first
  // The video's last bytes so far, where a picture start code may begin
  // whose code byte comes in the next packet.
  std::array<std::uint8_t, kStartCodePrefix.size()> seam{};
  std::size_t seam_size = 0;
  // A stamp came in a packet where no picture begins: it is the next one's.
  bool stamp_waiting = false;
};

// Adds the shifts to the bytes of one pack (with `with_pack_header`) or of
// the rest of one after a packet boundary, read afresh; times wrap at 33
// bits as the stream's do. Bytes that do not parse are left as they are.
// Returns the pack's new clock reference, if it has one.
std::optional<std::uint64_t> ShiftPackTimes(std::span<std::uint8_t> bytes, bool with_pack_header,
                                            const TimeShift& shift, DecodeOrder& order);

// Moves every PTS and DTS of a whole pack by `ticks`, whatever its stream;
// its clock reference stays.
void MovePackStamps(std::span<std::uint8_t> bytes, std::int64_t ticks);

}  // namespace splicery
