#include "join/joined_packs.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "join/time_shift.h"
#include "mpeg/pack_header.h"
#include "mpeg/pack_packets.h"
#include "mpeg/start_code_scanner.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// The least clock a pack of `bytes` takes at `rate`. Clocks are whole
// ticks: like its sources, a pack may come up to a tick sooner than the
// rate gives, or a stream on a fraction of a tick per pack would fall
// behind its time stamps.
std::int64_t LeastTicks(std::span<const std::uint8_t> bytes, std::int64_t rate) {
  return std::max<std::int64_t>(PackTicks(static_cast<std::int64_t>(bytes.size()), rate) - 1, 1);
}

}  // namespace

void JoinedPacks::StartSegment(std::int64_t clock_shift, std::int64_t segment_end, std::int64_t picture_ticks) {
  Complete();
  if (holding_) EndHold();
  straight_ = false;
  // What an earlier segment's end holds back and carries nothing only takes the clock the next one needs.
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (!CarriesNothing(it->second)) {
      ++it;
      continue;
    }
    Forget(it->second);
    const auto next = std::next(it);
    Spare(waiting_.extract(it));
    it = next;
  }
  const std::int64_t paused = segments_.empty() ? 0 : segments_.back().paused;
  segments_.push_back(
      {clock_shift, segment_end + paused - kMergeTicks, std::nullopt, 0, picture_ticks, paused, std::nullopt});
  holding_ = segments_.size() > 1;
}

void JoinedPacks::Write(std::span<const std::uint8_t> bytes) {
  if (StartsWith(bytes, kPackStartCode)) Complete();
  current_.insert(current_.end(), bytes.begin(), bytes.end());
}

void JoinedPacks::Finish(std::span<const std::uint8_t> closing_pack) {
  Complete();
  if (holding_) EndHold();
  Release(std::numeric_limits<std::int64_t>::max());
  if (closing_pack.empty()) return;
  Pack last = PackOf({closing_pack.begin(), closing_pack.end()}, segments_.size());
  Emit(last, std::numeric_limits<std::int64_t>::max());
}

JoinedPacks::Pack JoinedPacks::PackOf(std::vector<std::uint8_t> bytes, std::size_t segment) {
  Pack pack;
  pack.bytes = std::move(bytes);
  pack.segment = segment;
  pack.header = ParsePackHeader(pack.bytes);
  if (!pack.header) return pack;
  const std::int64_t rate = PackMuxRate(pack.bytes, *pack.header);
  pack.ticks = LeastTicks(pack.bytes, rate);
  if (const std::optional<PackSpan> layout = ParsePack(pack.bytes, true)) {
    pack.system_header = layout->header_size > layout->pack_header_size;
    Plan(pack.bytes, *layout, rate, pack);
  }
  return pack;
}

void JoinedPacks::Plan(std::span<const std::uint8_t> bytes, const PackSpan& layout, std::int64_t rate, Pack& pack) {
  declared_.ReadSystemHeader(bytes, layout);
  const long double per_byte = rate > 0 ? kTicksPerSecond / static_cast<long double>(rate) : 0;
  const std::size_t reference = ClockReferenceEnd(*pack.header);
  for (const PacketSpan& packet : layout.packets) {
    if (packet.stream_code == kPaddingStreamCode || packet.PayloadSize() == 0) continue;
    pack.streams.Insert(packet.stream_code);
    if (!packet.parsed || !(IsVideoStream(packet.stream_code) || IsAudioStream(packet.stream_code))) continue;
    PlannedStream& stream = StreamOf(packet.stream_code);
    if (const std::optional<std::int64_t> buffer = PacketBufferSize(bytes, packet)) stream.SetBufferSize(*buffer);
    const std::size_t size =
        std::min(packet.PayloadSize(), bytes.size() - std::min(bytes.size(), packet.payload_offset));
    if (size == 0) continue;
    const PlannedStream::Arrival arrival{
        stream.Fed(), stream.Fed() + static_cast<std::int64_t>(size),
        static_cast<long double>(packet.payload_offset - std::min(reference, packet.payload_offset)) * per_byte,
        per_byte};
    stream.Packet(bytes.subspan(packet.payload_offset, size), packet.pts, packet.dts);
    // Whole ticks, rounded to the safe side.
    if (const std::optional<long double> latest = stream.LatestClock(arrival)) {
      pack.latest = std::min(pack.latest, static_cast<std::int64_t>(std::floor(*latest)));
    }
    if (pack.arrival_count < pack.arrivals.size()) pack.arrivals[pack.arrival_count++] = {packet.stream_code, arrival};
  }
}

std::int64_t JoinedPacks::Soonest(const Pack& pack) const {
  std::int64_t soonest = std::numeric_limits<std::int64_t>::min();
  for (std::size_t i = 0; i < pack.arrival_count; ++i) {
    const auto& [code, arrival] = pack.arrivals[i];
    // Asked when the pack goes out, when the units its bytes end in are known.
    if (const std::optional<long double> room = planned_.at(code).SoonestClock(arrival)) {
      soonest = std::max(soonest, static_cast<std::int64_t>(std::ceil(*room)));
    }
  }
  return soonest;
}

void JoinedPacks::Sent(const Pack& pack) {
  for (std::size_t i = 0; i < pack.arrival_count; ++i) {
    planned_.at(pack.arrivals[i].first).Forget(pack.arrivals[i].second.end);
  }
}

PlannedStream& JoinedPacks::StreamOf(std::uint8_t code) {
  auto found = planned_.find(code);
  if (found == planned_.end()) found = planned_.emplace(code, PlannedStream(IsVideoStream(code))).first;
  if (const std::optional<std::int64_t> bound = declared_.For(code)) found->second.SetBufferSize(*bound);
  return found->second;
}

void JoinedPacks::Complete() {
  if (current_.empty() || segments_.empty()) {
    if (!current_.empty()) output_->Write(current_);
    current_.clear();
    return;
  }
  std::vector<std::uint8_t> bytes = std::move(current_);
  // The buffer of a pack that went out takes the next pack's bytes.
  current_.clear();
  if (!spare_.bytes.empty()) {
    current_ = std::move(spare_.bytes.back());
    spare_.bytes.pop_back();
    current_.clear();
  }
  if (holding_) {
    Hold(std::move(bytes));
  } else {
    Take(std::move(bytes));
  }
}

void JoinedPacks::Hold(std::vector<std::uint8_t> bytes) {
  const std::optional<PackHeader> header = ParsePackHeader(bytes);
  held_bytes_ += static_cast<std::int64_t>(bytes.size());
  held_.push_back(std::move(bytes));
  if (!header) return;
  if (!held_from_) held_from_ = header->scr;
  // Enough has come once it reaches as far as packs look ahead, or its source's clock went back.
  const bool enough = header->scr < *held_from_ ||
                      static_cast<std::int64_t>(header->scr - *held_from_) >= kLookAheadTicks ||
                      waiting_bytes_ + held_bytes_ > kMostTriedBytes;
  if (enough) EndHold();
}

void JoinedPacks::EndHold() {
  holding_ = false;
  std::vector<std::vector<std::uint8_t>> held = std::move(held_);
  held_.clear();
  held_from_.reset();
  const bool tried = !held.empty() && waiting_bytes_ + held_bytes_ <= kMostTriedBytes;
  held_bytes_ = 0;
  if (const int pictures = tried ? PausePictures(held) : 0; pictures > 0) {
    Segment& segment = segments_.back();
    segment.paused += pictures * segment.picture_ticks;
    segment.wait_from += pictures * segment.picture_ticks;
    pauses_.push_back({segments_.size() - 1, pictures});
  }
  for (std::vector<std::uint8_t>& bytes : held) Take(std::move(bytes));
}

int JoinedPacks::PausePictures(const std::vector<std::vector<std::uint8_t>>& held) const {
  class NoTarget final : public PackSink {
   public:
    void Write(std::span<const std::uint8_t>) override {}
    bool Failed() const override { return false; }
  };
  const std::int64_t picture_ticks = segments_.back().picture_ticks;
  if (picture_ticks <= 0) return 0;
  NoTarget none;
  std::int64_t fewest_late = std::numeric_limits<std::int64_t>::max();
  int fewest_at = 0;
  for (int pictures = 0; pictures <= kMostPausePictures && fewest_late > 0; ++pictures) {
    JoinedPacks trial(*this, none);
    trial.segments_.back().paused += pictures * picture_ticks;
    trial.segments_.back().wait_from += pictures * picture_ticks;
    for (const std::vector<std::uint8_t>& bytes : held) trial.Take(bytes);
    trial.Release(std::numeric_limits<std::int64_t>::max());
    if (trial.late_packs_ - late_packs_ < fewest_late) {
      fewest_late = trial.late_packs_ - late_packs_;
      fewest_at = pictures;
    }
  }
  return fewest_at;
}

void JoinedPacks::Take(std::vector<std::uint8_t> bytes) {
  Segment& segment = segments_.back();
  // Its writer moved the stamps by the segment's shift; the pauses at its seam and before move them on.
  if (segment.paused != 0) MovePackStamps(bytes, segment.paused);
  const std::optional<PackHeader> header = ParsePackHeader(bytes);
  const std::int64_t source_clock = header ? static_cast<std::int64_t>(header->scr) : segment.last_clock.value_or(0);
  // A clock that goes back starts a new time base in the source: it goes on from where the old one stood.
  if (segment.last_clock && source_clock < *segment.last_clock) segment.rebase += *segment.last_clock - source_clock;
  segment.last_clock = source_clock;
  const std::int64_t wanted = source_clock + segment.rebase + segment.clock_shift + segment.paused;
  if (!segment.first_wanted) segment.first_wanted = wanted;
  if (header && GoesStraight(wanted, segment)) {
    EmitStraight(std::move(bytes), *header, wanted);
    return;
  }
  Pack pack = PackOf(std::move(bytes), segments_.size() - 1);
  pack.wanted = wanted;
  // Each stream's bytes stay in their order: a stream's packs go out in the
  // order they came, so the last one that came is the one to follow.
  std::int64_t key = pack.wanted;
  pack.streams.ForEach([&](std::uint8_t code) { key = std::max(key, last_key_of_stream_[code]); });
  pack.streams.ForEach([&](std::uint8_t code) { last_key_of_stream_[code] = key; });
  const bool earlier_waits = !waiting_by_segment_.empty() && waiting_by_segment_.begin()->first != pack.segment;
  // No pack still to come wants a clock before this; packs wait a little
  // longer, so that audio that comes later in the stream can still go first.
  const std::int64_t horizon = std::min(pack.wanted - kLookAheadTicks, segment.wait_from);
  if (!(earlier_waits && CarriesNothing(pack))) {
    waiting_bytes_ += static_cast<std::int64_t>(pack.bytes.size());
    ++waiting_by_segment_[pack.segment];
    Waits(Place(key, std::move(pack)));
  }
  Release(horizon);
}

bool JoinedPacks::GoesStraight(std::int64_t wanted, const Segment& segment) {
  const bool away = wanted >= *segment.first_wanted + kAwayTicks && wanted < segment.wait_from - kAwayTicks;
  if (!away) {
    straight_ = false;
    return false;
  }
  if (straight_) return true;
  if (holding_ || wanted < next_earliest_) return false;
  // What waits goes out as planned; the streams are followed afresh near the next seam.
  Release(std::numeric_limits<std::int64_t>::max());
  if (!waiting_.empty() || wanted < next_earliest_) return false;
  planned_.clear();
  last_key_of_stream_.fill(std::numeric_limits<std::int64_t>::min());
  straight_ = true;
  return true;
}

void JoinedPacks::EmitStraight(std::vector<std::uint8_t> bytes, const PackHeader& header, std::int64_t wanted) {
  const std::int64_t ticks = LeastTicks(bytes, PackMuxRate(bytes, header));
  const std::int64_t clock = std::max(wanted, next_earliest_);
  SetPackClockReference(bytes, header, static_cast<std::uint64_t>(clock));
  output_->Write(bytes);
  next_earliest_ = clock + ticks;
  if (spare_.bytes.size() < kSpareNodes) spare_.bytes.push_back(std::move(bytes));
}

void JoinedPacks::Release(std::int64_t before) {
  while (!output_->Failed()) {
    // However the source's clock runs, what waits stays within bounds.
    auto chosen = NextToEmit(waiting_bytes_ > kMostWaitingBytes ? std::numeric_limits<std::int64_t>::max() : before);
    if (chosen == waiting_.end()) return;
    std::int64_t latest = LatestClock(chosen);
    if (!CarriesNothing(chosen->second)) {
      const std::int64_t room_at = Soonest(chosen->second);
      if (room_at > std::max(next_earliest_, std::min(chosen->second.wanted, latest))) {
        const auto other = GoesMeanwhile(chosen, room_at);
        if (other != waiting_.end()) {
          chosen = other;
          latest = LatestClock(chosen);
        }
      }
    }
    Forget(chosen->second);
    Emit(chosen->second, latest);
    Leaves(chosen);
    Spare(waiting_.extract(chosen));
  }
}

// The first pack in clock order, if it comes before `before`; but of the
// packs already due, audio goes first, even ahead of packs still to come:
// its lead over its decoding times is the shorter, and a late pack takes
// from it.
std::multimap<std::int64_t, JoinedPacks::Pack>::iterator JoinedPacks::NextToEmit(std::int64_t before) {
  StreamCodes passed;
  int looked = 0;
  for (auto it = waiting_.begin(); it != waiting_.end() && it->first <= next_earliest_ && looked++ < kAudioLookAhead;
       ++it) {
    const StreamCodes& streams = it->second.streams;
    bool audio_only = !streams.Empty();
    streams.ForEach([&](std::uint8_t code) { audio_only = audio_only && IsAudioStream(code); });
    if (audio_only && !streams.Shares(passed)) return it;
    passed.Add(streams);
  }
  return !waiting_.empty() && waiting_.begin()->first < before ? waiting_.begin() : waiting_.end();
}

// While `waiting` waits for room in a buffer until `room_at`, the first
// pack of other streams that has room sooner takes the clock.
std::multimap<std::int64_t, JoinedPacks::Pack>::iterator JoinedPacks::GoesMeanwhile(
    std::multimap<std::int64_t, Pack>::iterator waiting, std::int64_t room_at) {
  StreamCodes passed = waiting->second.streams;
  int looked = 0;
  for (auto it = waiting_.begin(); it != waiting_.end() && looked++ < kAudioLookAhead; ++it) {
    if (it == waiting) continue;
    const Pack& pack = it->second;
    if (!CarriesNothing(pack) && !pack.streams.Shares(passed) && Soonest(pack) < room_at) return it;
    passed.Add(pack.streams);
  }
  return waiting_.end();
}

// The latest clock `chosen` may go out at so that no pack waiting behind it
// goes out after its latest clock, sent one after another in clock order.
std::int64_t JoinedPacks::LatestClock(std::multimap<std::int64_t, Pack>::iterator chosen) {
  const Pack& pack = chosen->second;
  if (chosen == waiting_.begin()) {
    const std::optional<std::int64_t> least = slack_.Least();
    if (!least) return std::numeric_limits<std::int64_t>::max();
    // Padding is not counted: the packs behind it would take its clock.
    return *least + pack.clock_before - (CarriesNothing(pack) ? pack.ticks : 0);
  }
  std::int64_t latest = pack.latest;
  std::int64_t taken = pack.ticks;
  for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
    if (it == chosen || CarriesNothing(it->second)) continue;
    latest = std::min(latest, it->second.latest - taken);
    taken += it->second.ticks;
  }
  return latest;
}

std::multimap<std::int64_t, JoinedPacks::Pack>::iterator JoinedPacks::Place(std::int64_t key, Pack pack) {
  if (spare_.nodes.empty()) return waiting_.emplace(key, std::move(pack));
  std::multimap<std::int64_t, Pack>::node_type node = std::move(spare_.nodes.back());
  spare_.nodes.pop_back();
  spare_.bytes.push_back(std::move(node.mapped().bytes));
  node.key() = key;
  node.mapped() = std::move(pack);
  return waiting_.insert(std::move(node));
}

void JoinedPacks::Spare(std::multimap<std::int64_t, Pack>::node_type node) {
  if (spare_.nodes.size() < kSpareNodes) spare_.nodes.push_back(std::move(node));
}

void JoinedPacks::Waits(std::multimap<std::int64_t, Pack>::iterator placed) {
  placed->second.serial = next_serial_++;
  std::int64_t clock = clock_placed_;
  if (std::next(placed) != waiting_.end()) {
    // It comes inside the order: the packs after it come that much later.
    clock = placed == waiting_.begin() ? std::next(placed)->second.clock_before : ClockAfter(std::prev(placed)->second);
  }
  CountSlackFrom(placed, clock);
}

void JoinedPacks::Leaves(std::multimap<std::int64_t, Pack>::iterator leaving) {
  const Pack& pack = leaving->second;
  if (leaving == waiting_.begin()) {
    slack_.Leave({leaving->first, pack.serial});
  } else if (!CarriesNothing(pack)) {
    // The packs after it come that much sooner.
    slack_.DropFrom({leaving->first, pack.serial});
    CountSlackFrom(std::next(leaving), pack.clock_before);
  }
}

void JoinedPacks::CountSlackFrom(std::multimap<std::int64_t, Pack>::iterator from, std::int64_t clock) {
  if (from != waiting_.end()) slack_.DropFrom({from->first, from->second.serial});
  for (auto it = from; it != waiting_.end(); ++it) {
    Pack& pack = it->second;
    pack.clock_before = clock;
    if (CarriesNothing(pack)) continue;
    slack_.Append({it->first, pack.serial}, pack.latest - clock);
    clock += pack.ticks;
  }
  clock_placed_ = clock;
}

std::int64_t JoinedPacks::ClockAfter(const Pack& pack) const {
  return pack.clock_before + (CarriesNothing(pack) ? 0 : pack.ticks);
}

void JoinedPacks::Emit(Pack& pack, std::int64_t latest) {
  if (!pack.header) {
    output_->Write(pack.bytes);
    return;
  }
  const std::int64_t on_time = std::max(pack.wanted, next_earliest_);
  // Padding only takes the clock the packs behind it do not need.
  if (CarriesNothing(pack) && (pack.wanted < next_earliest_ || on_time > latest)) return;
  // A pack goes sooner than it wants where the packs behind it need its clock.
  const std::int64_t clock =
      CarriesNothing(pack) ? on_time : std::max({next_earliest_, Soonest(pack), std::min(pack.wanted, latest)});
  // The clock's 33 bits go into the header.
  SetPackClockReference(pack.bytes, *pack.header, static_cast<std::uint64_t>(clock));
  if (clock > pack.latest) ++late_packs_;
  output_->Write(pack.bytes);
  Sent(pack);
  next_earliest_ = clock + pack.ticks;
}

void JoinedPacks::Forget(const Pack& pack) {
  waiting_bytes_ -= static_cast<std::int64_t>(pack.bytes.size());
  if (--waiting_by_segment_[pack.segment] == 0) waiting_by_segment_.erase(pack.segment);
}

bool JoinedPacks::CarriesNothing(const Pack& pack) const { return pack.streams.Empty() && !pack.system_header; }

}  // namespace splicery
