// Puts a frame-exact cut's re-encoded pictures into the copy as it is
// written: the padding packets before the kept video take the run before
// it, those after the kept video the run after it, each turned into a video
// packet with the time stamps of the first picture that starts in it. The
// first copied picture gets the vbv_delay and decoding time the pictures
// before it leave it.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "exact/pack_copy.h"
#include "frame_exact/run_pacing.h"
#include "mpeg/pack_packets.h"

namespace splicery {

// Re-encoded pictures as the stream carries them.
struct EncodedRun {
  std::vector<std::uint8_t> bytes;  // GOP header, pictures with their stuffing
  // Where each picture's start code lies in `bytes`, with its display number.
  std::vector<std::pair<std::size_t, std::uint32_t>> pictures;
  // The copy's pictures laid again after the run, but its first (which is
  // stamped as the run's are): where each starts in `bytes`, and the stamps
  // the source gave it.
  struct RelaidPicture {
    std::size_t offset = 0;
    std::optional<std::uint64_t> pts;
    std::optional<std::uint64_t> dts;
  };
  std::vector<RelaidPicture> relaid;
};

// Each picture is shown at its time in the source and decoded one picture before.
struct RunTimes {
  std::optional<double> base_time;  // when `base_picture` is shown, in 90 kHz ticks; none: no stamps
  std::uint32_t base_picture = 0;
  double picture_ticks = 0;
  std::optional<std::uint64_t> Shown(std::uint32_t picture) const;
};

// The change to the first copied picture.
struct FirstCopiedPatch {
  std::int64_t es_offset = 0;        // of its picture start code, counted from the first video byte kept
  std::vector<std::uint8_t> header;  // its first 8 bytes as they are to be, or empty: unchanged
  std::optional<std::uint64_t> dts;
};

struct FillLayout {
  std::uint8_t video_stream_code = 0;
  bool raw_sectors = false;
  bool mpeg2 = false;
  std::vector<std::uint8_t> buffer_field;  // for the video packets made, MPEG-1 only
  // Logical offsets: padding packets before `head_before` take the run
  // before the copy, those from `tail_from` on the run after it.
  std::int64_t head_before = std::numeric_limits<std::int64_t>::min();
  std::int64_t tail_from = std::numeric_limits<std::int64_t>::max();
  // The packets that take each run, in stream order, and how much; empty:
  // the padding packets take as much as fits, from the first on.
  std::vector<SlotTake> head_takes;
  std::vector<SlotTake> tail_takes;
  // The bytes of the copy's video the run before it carries, laid again.
  std::int64_t relaid = 0;
};

class RunFiller : public CopiedPackHook {
 public:
  RunFiller(FillLayout layout, EncodedRun head, EncodedRun tail, RunTimes times, FirstCopiedPatch patch)
      : layout_(std::move(layout)),
        head_(std::move(head)),
        tail_(std::move(tail)),
        times_(times),
        patch_(std::move(patch)),
        kept_seen_(layout_.relaid) {}

  // Raises ExactCutError when the kept video begins before the run before it is all placed.
  void Rewrite(std::span<std::uint8_t> bytes, bool with_pack_header, std::int64_t logical) override;

  // What the copy had no room for, of the run after it.
  std::span<const std::uint8_t> TailLeft() const;
  // That part's pictures, with where each starts in it.
  std::vector<std::pair<std::size_t, std::uint32_t>> TailLeftPictures() const;
  const std::vector<std::uint8_t>& LastPackHeader() const { return last_pack_header_; }

 private:
  struct Placing {
    const EncodedRun* run;
    std::size_t& placed;
    std::size_t most = std::numeric_limits<std::size_t>::max();
  };
  void Fill(std::span<std::uint8_t> pack, const PacketSpan& packet, Placing placing);
  // Makes the packet at `offset` of the pack, as long as `take` says, one that carries what it takes.
  void Lay(std::span<std::uint8_t> pack, std::size_t offset, const SlotTake& take, Placing placing);
  void Patch(std::span<std::uint8_t> pack, const PacketSpan& packet);

  FillLayout layout_;
  EncodedRun head_;
  EncodedRun tail_;
  std::size_t head_placed_ = 0;
  std::size_t tail_placed_ = 0;
  RunTimes times_;
  FirstCopiedPatch patch_;
  std::int64_t kept_seen_ = 0;  // video bytes kept so far, those laid again with the run first
  std::vector<std::uint8_t> last_pack_header_;
};

// The stamps of the first picture whose start code begins in [from, to) of the run.
std::vector<std::uint8_t> RunStamps(const EncodedRun& run, std::size_t from, std::size_t to, const RunTimes& times);

}  // namespace splicery
