// The packs of a joined stream on their way to the target. Each segment's
// packs move on the clock by exactly as much as its time stamps move, so
// that every byte keeps the lead its source gave it; where the end of one
// segment and the start of the next want the same stretch of the clock,
// their packs are merged by the times they want, each stream's bytes in
// their order, and packs that carry nothing there are left out to make room.
// No pack goes out sooner than its rate allows after the one before it.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "clock/declared_buffers.h"
#include "join/clock_slack.h"
#include "join/planned_stream.h"
#include "mpeg/pack_header.h"
#include "mpeg/pack_packets.h"
#include "output/pack_sink.h"

namespace splicery {

// The stream codes a pack carries bytes of, kept without allocating.
class StreamCodes {
 public:
  void Insert(std::uint8_t code) { words_[code / 64] |= std::uint64_t{1} << (code % 64); }
  bool Empty() const { return (words_[0] | words_[1] | words_[2] | words_[3]) == 0; }
  bool Shares(const StreamCodes& other) const {
    for (std::size_t i = 0; i < words_.size(); ++i) {
      if ((words_[i] & other.words_[i]) != 0) return true;
    }
    return false;
  }
  void Add(const StreamCodes& other) {
    for (std::size_t i = 0; i < words_.size(); ++i) words_[i] |= other.words_[i];
  }
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (std::size_t i = 0; i < words_.size(); ++i) {
      for (std::uint64_t word = words_[i]; word != 0; word &= word - 1) {
        visit(static_cast<std::uint8_t>(i * 64 + static_cast<std::size_t>(std::countr_zero(word))));
      }
    }
  }

 private:
  std::array<std::uint64_t, 4> words_{};
};

class JoinedPacks final : public PackSink {
 public:
  // How far before a segment's end its packs wait for the next segment's:
  // more than any stream's lead over its decoding times.
  static constexpr std::int64_t kMergeTicks = 2 * 90'000;
  // How long packs wait for others that may have to go before them, or
  // whose bytes need the clock before them and so make them go sooner.
  static constexpr std::int64_t kLookAheadTicks = 4 * 90'000;
  // The most bytes that wait: beyond them the first waiting pack goes out.
  static constexpr std::int64_t kMostWaitingBytes = 8 * 1024 * 1024;
  // How many packs due the audio that goes first is looked for among.
  static constexpr int kAudioLookAhead = 64;
  // Packs that went out keep this many places and buffers for the next ones.
  static constexpr std::size_t kSpareNodes = 64;
  // Packs further than this from both ends of their segment go out at the
  // clock they want, as their source sent them: only a seam asks more.
  static constexpr std::int64_t kAwayTicks = 2 * kLookAheadTicks + kMergeTicks;

  // The longest pause at a seam, in pictures.
  static constexpr int kMostPausePictures = 12;
  // The most bytes of packs a seam's pause is tried with, waiting and held
  // together: each try copies them. A seam with more goes on without a pause.
  static constexpr std::int64_t kMostTriedBytes = 4 * 1024 * 1024;

  explicit JoinedPacks(PackSink& output) : output_(&output) {
    last_key_of_stream_.fill(std::numeric_limits<std::int64_t>::min());
  }

  // The packs written from now on are a new segment's: their clock moves by
  // `clock_shift` ticks, as its time stamps do; its pictures end at
  // `segment_end` (ticks, moved) and each takes `picture_ticks`.
  void StartSegment(std::int64_t clock_shift, std::int64_t segment_end, std::int64_t picture_ticks);
  void Write(std::span<const std::uint8_t> bytes) override;
  bool Failed() const override { return output_->Failed(); }
  // Writes every pack still waiting, then `closing_pack` (may be empty) at
  // the first clock it may take.
  void Finish(std::span<const std::uint8_t> closing_pack);

  // Where a stream at its mux rate cannot carry the end of one segment and
  // the start of the next in time, the next one, and all after it, start
  // this many pictures later: the last picture before the seam stays on
  // for as long, and the audio pauses with it.
  struct Pause {
    std::size_t segment = 0;  // counted from 0
    int pictures = 0;
  };
  const std::vector<Pause>& Pauses() const { return pauses_; }

 private:
  struct Pack {
    std::vector<std::uint8_t> bytes;
    std::optional<PackHeader> header;
    std::int64_t wanted = 0;  // the clock the pack wants, moved with its segment
    std::int64_t ticks = 1;   // the least clock it takes at its rate
    // The latest clock it may go out at for its bytes to arrive by their decoding times.
    std::int64_t latest = std::numeric_limits<std::int64_t>::max();
    // How the bytes it carries of each stream arrive.
    std::array<std::pair<std::uint8_t, PlannedStream::Arrival>, 2> arrivals{};
    std::size_t arrival_count = 0;
    std::int64_t clock_before = 0;  // the clock the packs before it take, for `slack_`
    std::uint64_t serial = 0;       // when it came, among packs of the same key
    std::size_t segment = 0;
    StreamCodes streams;  // those it carries bytes of
    bool system_header = false;
  };
  struct Segment {
    std::int64_t clock_shift = 0;
    std::int64_t wait_from = 0;              // packs wanting this clock or later wait
    std::optional<std::int64_t> last_clock;  // the source's
    std::int64_t rebase = 0;                 // added to the source's clock after it went back
    std::int64_t picture_ticks = 0;
    // Added to its clock and time stamps: the pauses at its seam and those before.
    std::int64_t paused = 0;
    std::optional<std::int64_t> first_wanted;  // the clock its first pack wants
  };
  // Where packs that went out leave their places and buffers for the next
  // ones. A copy of the packs on their way starts without them.
  struct SparePlaces {
    SparePlaces() = default;
    SparePlaces(const SparePlaces&) {}
    SparePlaces& operator=(const SparePlaces&) { return *this; }
    std::vector<std::multimap<std::int64_t, Pack>::node_type> nodes;
    std::vector<std::vector<std::uint8_t>> bytes;
  };

  // The packs on their way as they stand, going to `output` from now on.
  JoinedPacks(const JoinedPacks& other, PackSink& output) : JoinedPacks(other) { output_ = &output; }
  JoinedPacks(const JoinedPacks&) = default;

  // Takes a whole pack of the last segment into the waiting order.
  void Take(std::vector<std::uint8_t> bytes);
  // Whether a pack that wants `wanted` goes out at once, as its source sent
  // it: away from the segment's ends, once all that waited has gone out.
  bool GoesStraight(std::int64_t wanted, const Segment& segment);
  void EmitStraight(std::vector<std::uint8_t> bytes, const PackHeader& header, std::int64_t wanted);
  // The packs a later segment starts with wait until enough of them have come to tell how long its seam must pause.
  void Hold(std::vector<std::uint8_t> bytes);
  void EndHold();
  // The fewest pictures the seam pauses for so that no more packs go out late
  // than must, tried on copies of what waits.
  int PausePictures(const std::vector<std::vector<std::uint8_t>>& held) const;

  // The pack, the streams it carries bytes of and when it may go out.
  Pack PackOf(std::vector<std::uint8_t> bytes, std::size_t segment);
  // Follows the pack's units in their streams; `rate` is its mux rate in bytes per second.
  void Plan(std::span<const std::uint8_t> bytes, const PackSpan& layout, std::int64_t rate, Pack& pack);
  PlannedStream& StreamOf(std::uint8_t code);
  // The soonest clock `pack` may go out at with room for it in its streams' buffers.
  std::int64_t Soonest(const Pack& pack) const;
  // Its streams' bytes before the pack's end are asked about no more.
  void Sent(const Pack& pack);
  void Complete();
  void Release(std::int64_t before);
  std::multimap<std::int64_t, Pack>::iterator NextToEmit(std::int64_t before);
  std::multimap<std::int64_t, Pack>::iterator GoesMeanwhile(std::multimap<std::int64_t, Pack>::iterator waiting,
                                                            std::int64_t room_at);
  std::int64_t LatestClock(std::multimap<std::int64_t, Pack>::iterator chosen);
  // Puts the pack in the waiting order, in a place a pack that went out left where there is one.
  std::multimap<std::int64_t, Pack>::iterator Place(std::int64_t key, Pack pack);
  void Spare(std::multimap<std::int64_t, Pack>::node_type node);
  // Counts in the pack that just came; its place in the order is `placed`.
  void Waits(std::multimap<std::int64_t, Pack>::iterator placed);
  // The pack leaves the order.
  void Leaves(std::multimap<std::int64_t, Pack>::iterator leaving);
  // Counts the packs from `from` on again, the first of them after `clock`.
  void CountSlackFrom(std::multimap<std::int64_t, Pack>::iterator from, std::int64_t clock);
  // The clock before the pack after `pack`.
  std::int64_t ClockAfter(const Pack& pack) const;
  // Writes `pack` at the clock it wants, or sooner, not after `latest`, where it can.
  void Emit(Pack& pack, std::int64_t latest);
  bool CarriesNothing(const Pack& pack) const;
  // A pack that stops waiting.
  void Forget(const Pack& pack);

  PackSink* output_;
  std::vector<Segment> segments_;
  std::vector<std::uint8_t> current_;
  // Ordered by the clock they are to go out at; equal ones in their order.
  std::multimap<std::int64_t, Pack> waiting_;
  std::int64_t waiting_bytes_ = 0;
  std::array<std::int64_t, 256> last_key_of_stream_;
  std::map<std::size_t, int> waiting_by_segment_;  // how many packs of each segment wait
  std::int64_t next_earliest_ = 0;
  std::map<std::uint8_t, PlannedStream> planned_;
  DeclaredBuffers declared_;
  ClockSlack slack_;
  std::int64_t clock_placed_ = 0;  // the clock the waiting packs take, from where `slack_` counts
  std::uint64_t next_serial_ = 0;
  SparePlaces spare_;
  std::int64_t late_packs_ = 0;  // gone out after their latest clock
  // The packs a later segment starts with, while its pause is not known.
  std::vector<std::vector<std::uint8_t>> held_;
  std::optional<std::uint64_t> held_from_;  // the first held pack's clock
  std::int64_t held_bytes_ = 0;
  bool holding_ = false;
  bool straight_ = false;  // packs go out as they come
  std::vector<Pause> pauses_;
};

}  // namespace splicery
