/*
 * Follows a program stream pack by pack and gathers what breaks its clock model into report_. Pack
 * checks the clock reference, takes in the system header, then hands each parsed audio or video
 * packet to its stream, where bytes arrive, units start, pictures are checked and the buffer
 * settles. Faults from these checks end in Note. Packs and end codes must come in stream order,
 * and Finish comes last, as it closes the streams.
 */
#include "clock/system_target_decoder.h"

#include <algorithm>
#include <cmath>

#include "mpeg/pack_header.h"
#include "mpeg/packet_header.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// The most ticks allowed between clock references, and between a stream's time stamps.
constexpr long double kMaxInterval = 0.7L * kTicksPerSecond;
// Clock references are whole ticks: a pack's step may fall short of the mux rate by one.
constexpr long double kRoundingTicks = 1;

}  // namespace

void SystemTargetDecoder::Pack(std::int64_t offset, std::span<const std::uint8_t> bytes, const PackSpan& layout) {
  const std::optional<PackHeader> header = ParsePackHeader(bytes);
  if (!header) return;
  ++report_.packs;
  // Set before the checks below, as the stream buffers' callback and ReadSystemHeader report
  // faults at this offset.
  offset_ = offset;
  // An end code is a fault here only once another pack follows it, so EndCode just remembers it
  // until then.
  if (end_code_) Note(ClockFault::kEndCodeInside, *end_code_, 0, -1, 0, 0);
  end_code_.reset();
  const std::int64_t rate = PackMuxRate(bytes, *header);
  NoteLayout(layout_.Pack(offset, static_cast<std::int64_t>(bytes.size()), rate));
  const long double ticks_per_byte = rate > 0 ? kTicksPerSecond / static_cast<long double>(rate) : 0;
  // The clock reference is the time its own last bit arrives.
  const std::int64_t reference = offset + static_cast<std::int64_t>(ClockReferenceEnd(*header));
  // Runs before the packets, since a clock that goes back clears the streams they would join, and
  // before last_pack_size_ changes, since it needs the size of the pack before.
  CheckClock(offset, reference, header->scr, ticks_per_byte);
  // Its headers and packets: zero bytes after them fill an empty sector.
  std::size_t used = layout.header_size;
  for (const PacketSpan& packet : layout.packets) used = std::max(used, packet.offset + packet.size);
  last_pack_size_ = static_cast<std::int64_t>(used);
  ReadSystemHeader(bytes, layout);
  for (const PacketSpan& packet : layout.packets) {
    if (!packet.parsed || !(IsVideoStream(packet.stream_code) || IsAudioStream(packet.stream_code))) continue;
    // Times are counted from the clock reference, not the pack's start: a payload 20 bytes past it
    // at 0.5 ticks per byte starts 10 ticks after scr.
    const long double first_tick =
        static_cast<long double>(header->scr) +
        static_cast<long double>(offset + static_cast<std::int64_t>(packet.payload_offset) - reference) *
            ticks_per_byte;
    Packet(bytes, packet, first_tick, ticks_per_byte);
  }
}

void SystemTargetDecoder::CheckClock(std::int64_t offset, std::int64_t reference, std::uint64_t scr,
                                     long double ticks_per_byte) {
  if (last_scr_) {
    const long double step = static_cast<long double>(scr) - static_cast<long double>(*last_scr_);
    // The bytes since the last reference are timed at the previous pack's rate, so that rate sets
    // the least step.
    const long double least = static_cast<long double>(reference - last_reference_) * last_ticks_per_byte_;
    // A multiplexer that counts whole ticks per pack (and per empty sector
    // of a pack's size between packs) may fall short by one for each.
    const std::int64_t pieces =
        last_pack_size_ > 0 ? (reference - last_reference_ + last_pack_size_ - 1) / last_pack_size_ : 1;
    // Pieces round up: 5000 bytes in packs of 2048 make 3, so the step may fall 3 ticks short.
    const long double rounding = kRoundingTicks * static_cast<long double>(std::max<std::int64_t>(pieces, 1));
    if (step < 0) {
      Note(ClockFault::kClockBack, offset, 0, -1, static_cast<std::int64_t>(scr), std::llround(-step));
      // A clock that goes back starts a new time base: the model starts again.
      FinishStreams();
      // FinishStreams has put the summaries into the report, so a stream that goes on in the new
      // time base gets a second one there.
      streams_.clear();
    } else if (step < least - rounding) {
      Note(ClockFault::kFasterThanMuxRate, offset, 0, -1, static_cast<std::int64_t>(scr), std::llround(least - step));
    } else if (step > kMaxInterval) {
      Note(ClockFault::kClockGap, offset, 0, -1, static_cast<std::int64_t>(scr), std::llround(step));
    }
  }
  last_scr_ = scr;
  last_reference_ = reference;
  last_ticks_per_byte_ = ticks_per_byte;
}

void SystemTargetDecoder::ReadSystemHeader(std::span<const std::uint8_t> bytes, const PackSpan& layout) {
  for (const auto& [stream, bytes_bound] : declared_.ReadSystemHeader(bytes, layout)) {
    NoteLayout(layout_.Bound(offset_, stream, bytes_bound));
  }
}

SystemTargetDecoder::Stream& SystemTargetDecoder::StreamOf(std::uint8_t code) {
  auto found = streams_.find(code);
  if (found != streams_.end()) return found->second;
  auto buffer = std::make_unique<StreamBuffer>(
      code, [this, code](ClockFault fault, std::int64_t unit, std::int64_t ticks, std::int64_t amount) {
        // Reads offset_ when called, so a fault lands on the pack being read then. The callback
        // holds this, so the decoder must stay where it is once a stream exists.
        Note(fault, offset_, code, unit, ticks, amount);
      });
  if (const std::optional<std::int64_t> bound = declared_.For(code)) buffer->SetSize(*bound);
  return streams_.emplace(code, Stream{std::move(buffer), UnitClock(IsVideoStream(code)), VbvCheck{}}).first->second;
}

void SystemTargetDecoder::Packet(std::span<const std::uint8_t> bytes, const PacketSpan& packet, long double first_tick,
                                 long double ticks_per_byte) {
  Stream& stream = StreamOf(packet.stream_code);
  // A packet's own size field overrides the system header's bound from here on.
  if (const std::optional<std::int64_t> size = PacketBufferSize(bytes, packet)) stream.buffer->SetSize(*size);
  const std::size_t size = std::min(packet.PayloadSize(), bytes.size() - std::min(bytes.size(), packet.payload_offset));
  const std::span<const std::uint8_t> payload = bytes.subspan(packet.payload_offset, size);
  stream.buffer->Arrive(static_cast<std::int64_t>(size), first_tick, ticks_per_byte);
  StartUnits(packet.stream_code, stream, stream.units.Packet(payload, packet.pts, packet.dts));
  CheckPictures(packet.stream_code, stream);
  // Comes after the arrival and the new units, because settling needs the arrival times, and a
  // unit's end is often set by the next unit's start.
  stream.buffer->SettleAt(first_tick + ticks_per_byte * static_cast<long double>(size));
}

void SystemTargetDecoder::StartUnits(std::uint8_t code, Stream& stream, const std::vector<TimedUnit>& units) {
  for (const TimedUnit& unit : units) {
    if (unit.ends_sequence) {
      stream.buffer->EndUnit(unit.es_offset);
      continue;
    }
    // The count so far equals the number StartUnit will give this unit, as both run from 0.
    const std::int64_t number = stream.buffer->Summary().units;
    if (unit.shown_before_decoded > 0) {
      Note(ClockFault::kPtsBeforeDts, offset_, code, number, std::llround(unit.decode), unit.shown_before_decoded);
    }
    if (unit.stamp_gap > 0)
      Note(ClockFault::kStampGap, offset_, code, number, std::llround(unit.decode), unit.stamp_gap);
    stream.buffer->StartUnit(unit.es_offset, unit.decode, unit.stamped);
  }
}

void SystemTargetDecoder::CheckPictures(std::uint8_t code, Stream& stream) {
  for (const CodedPicture& picture : stream.units.Pictures()) {
    for (const ClockFinding& finding : stream.vbv.Picture(picture)) {
      Note(finding.fault, offset_, code, finding.unit, finding.ticks, finding.amount);
    }
  }
}

void SystemTargetDecoder::NoteLayout(const std::vector<ClockFinding>& findings) {
  for (const ClockFinding& finding : findings) {
    Note(finding.fault, finding.offset, finding.stream, finding.unit, finding.ticks, finding.amount);
  }
}

void SystemTargetDecoder::EndCode(std::int64_t offset) { end_code_ = offset; }

void SystemTargetDecoder::Note(ClockFault fault, std::int64_t offset, std::uint8_t stream, std::int64_t unit,
                               std::int64_t ticks, std::int64_t amount) {
  // The fault's value is the index, so counts needs a place for each enumerator; counting goes on
  // after kKeptFindings is reached.
  ++report_.counts[static_cast<std::size_t>(fault)];
  if (report_.findings.size() < kKeptFindings) report_.findings.push_back({fault, offset, stream, unit, ticks, amount});
}

void SystemTargetDecoder::FinishStreams() {
  for (auto& [code, stream] : streams_) {
    // Units that the unit clock still gives out must reach the buffer before its Finish closes the
    // last one and empties the queue.
    StartUnits(code, stream, stream.units.Finish());
    CheckPictures(code, stream);
    stream.buffer->Finish();
    report_.streams.push_back(stream.buffer->Summary());
  }
}

ClockReport SystemTargetDecoder::Finish() {
  NoteLayout(layout_.Finish(end_code_));
  FinishStreams();
  streams_.clear();
  return report_;
}

}  // namespace splicery
