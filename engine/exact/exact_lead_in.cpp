#include "exact/exact_lead_in.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "bytes/byte_cursor.h"
#include "exact/exact_cut_error.h"
#include "mpeg/gop_header.h"
#include "mpeg/pack_header.h"
#include "mpeg/packet_header.h"
#include "mpeg/stream_syntax.h"
#include "mpeg/video_bytes.h"
#include "numbers/number_text.h"

namespace splicery {

namespace {

// A sequence header with its quantiser matrices and extensions fits one packet easily.
constexpr std::size_t kMaxSequenceHeaderSize = 16 * 1024;
// The lead-in pack takes the size of the cut's first pack up to this size.
constexpr std::int64_t kMaxLeadInPackSize = 16 * 1024;

// The GOP header's time code counts whole pictures per second.
int PicturesPerSecond(const CutInputs& cut) {
  return cut.rate ? static_cast<int>(std::lround(static_cast<double>(cut.rate->numerator) / cut.rate->denominator)) : 0;
}

// The packet's start code and length field.
void WritePacketStart(ByteWriter& writer, std::uint8_t stream_code, std::size_t length) {
  writer.Write(kStartCodePrefix);
  writer.WriteByte(stream_code);
  writer.WriteBigEndian16(static_cast<std::uint16_t>(length));
}

// A padding packet over what is left of the pack: at least a packet header.
void PadTheRest(ByteWriter& writer) {
  WritePacketStart(writer, kPaddingStreamCode, writer.Remaining() - kPacketHeaderSize);
  writer.Fill(writer.Remaining(), kStuffingByte);
}

// The time `bytes` take at the mux rate of `pack`'s header.
std::uint64_t TicksAtMuxRate(std::span<const std::uint8_t> pack, const PackHeader& header, std::size_t bytes) {
  return static_cast<std::uint64_t>(PackTicks(static_cast<std::int64_t>(bytes), PackMuxRate(pack, header)));
}

// `ticks` before `clock`, or the clock's start.
std::uint64_t ClockBefore(std::uint64_t clock, std::uint64_t ticks) { return clock >= ticks ? clock - ticks : 0; }

// The packs one after another at the mux rate, the last at `last_clock`.
std::vector<std::vector<std::uint8_t>> ClockedOneAfterAnother(std::vector<std::vector<std::uint8_t>> packs,
                                                              std::uint64_t last_clock) {
  std::uint64_t clock = last_clock;
  for (auto pack = packs.rbegin(); pack != packs.rend(); ++pack) {
    const std::optional<PackHeader> header = ParsePackHeader(*pack);
    if (!header) continue;
    if (pack != packs.rbegin()) clock = ClockBefore(clock, TicksAtMuxRate(*pack, *header, pack->size()));
    SetPackClockReference(*pack, *header, clock);
  }
  return packs;
}

std::vector<std::uint8_t> OneAfterAnother(const std::vector<std::vector<std::uint8_t>>& packs) {
  std::vector<std::uint8_t> bytes;
  for (const std::vector<std::uint8_t>& pack : packs) bytes.insert(bytes.end(), pack.begin(), pack.end());
  return bytes;
}

// The lead-in goes before the cut's first pack, whose header it took: its
// last pack one pack's time earlier, so that it arrives no faster than the
// mux rate allows.
std::uint64_t ClockBeforeTheFirstPack(const Survey& survey, std::size_t last_pack_size, std::uint64_t delay) {
  const std::optional<PackHeader> header = ParsePackHeader(survey.first_pack_header);
  if (!header) return 0;
  return ClockBefore(header->scr + delay, TicksAtMuxRate(survey.first_pack_header, *header, last_pack_size));
}

// The lead-in's packs, each with the cut's first pack's header as it is.
std::vector<std::vector<std::uint8_t>> UnclockedLeadIn(const CutInputs& cut, const Survey& survey,
                                                       const SystemHeaders& system_headers) {
  std::vector<std::uint8_t> video_headers =
      SequenceHeaderBytes(cut.source, cut.geometry, cut.index, cut.plan.sequence_header);
  if (cut.plan.gop_header_in_lead_in) {
    const auto gop_header = GopHeaderBytes(cut.plan.first_picture, PicturesPerSecond(cut), cut.plan.needs_broken_link);
    video_headers.insert(video_headers.end(), gop_header.begin(), gop_header.end());
  }
  const auto size = static_cast<std::size_t>(survey.first_pack_size <= kMaxLeadInPackSize ? survey.first_pack_size : 0);
  std::vector<std::vector<std::uint8_t>> packs;
  packs.push_back(VideoBytesPack(survey.first_pack_header,
                                 system_headers.empty() ? std::span<const std::uint8_t>() : system_headers.front(),
                                 cut.index.video_stream_code, survey.mpeg2_packs, video_headers, size));
  for (std::size_t i = 1; i < system_headers.size(); ++i) {
    packs.push_back(SystemHeaderPack(survey.first_pack_header, system_headers[i], size));
  }
  return packs;
}

// The system headers of the source's packs the copy leaves out; the
// source's first at least, which the stream's first pack carries.
SystemHeaders HeadersBeforeTheCopy(const CutInputs& cut, const Survey& survey) {
  SystemHeaders headers = SourceSystemHeaders(cut.source, cut.geometry, survey.copy_from);
  if (headers.empty()) {
    headers = SourceSystemHeaders(cut.source, cut.geometry);
    headers.resize(std::min<std::size_t>(headers.size(), 1));
  }
  return headers;
}

}  // namespace

std::vector<std::uint8_t> SequenceHeaderBytes(const ByteSource& source, const StreamGeometry& geometry,
                                              const PictureIndex& index, std::uint32_t sequence_header) {
  const SequenceHeaderEntry& entry = index.sequence_headers[sequence_header];
  std::vector<std::uint8_t> bytes;
  const bool whole =
      AppendVideoBytes(source, geometry, index.video_stream_code, {entry.pack_offset, entry.offset, entry.end_offset},
                       kMaxSequenceHeaderSize, bytes);
  if (!whole || bytes.size() < kSequenceHeaderFieldsSize + 4) {
    throw ExactCutError("Exact cut: the sequence header at offset " + IntegerText(entry.offset) +
                        " cannot be read whole");
  }
  return bytes;
}

std::vector<std::uint8_t> VideoBytesPack(std::span<const std::uint8_t> pack_header,
                                         std::span<const std::uint8_t> system_header, std::uint8_t video_stream_code,
                                         bool mpeg2, std::span<const std::uint8_t> video_bytes, std::size_t size) {
  PacketFields fields;
  fields.mpeg2 = mpeg2;
  const std::size_t headers_size = pack_header.size() + system_header.size();
  const std::size_t video_size = kPacketHeaderSize + PacketFieldsSize(fields) + video_bytes.size();
  const std::size_t rest = size > headers_size + video_size ? size - headers_size - video_size : 0;
  // Too little room left for a padding packet goes to stuffing bytes.
  const std::size_t stuffing = rest < kPacketHeaderSize ? rest : 0;

  std::vector<std::uint8_t> pack(headers_size + video_size + rest);
  ByteWriter writer(pack);
  writer.Write(pack_header);
  writer.Write(system_header);
  WritePacketStart(writer, video_stream_code, PacketFieldsSize(fields) + stuffing + video_bytes.size());
  WritePacketFields(writer, fields, stuffing);
  writer.Write(video_bytes);
  if (rest >= kPacketHeaderSize) PadTheRest(writer);
  return pack;
}

std::vector<std::vector<std::uint8_t>> LeadInPackList(const CutInputs& cut, const Survey& survey,
                                                      const SystemHeaders& system_headers) {
  std::vector<std::vector<std::uint8_t>> packs = UnclockedLeadIn(cut, survey, system_headers);
  const std::uint64_t last_clock = ClockBeforeTheFirstPack(survey, packs.back().size(), LeadInDelay(survey, packs));
  return ClockedOneAfterAnother(std::move(packs), last_clock);
}

std::vector<std::vector<std::uint8_t>> LeadInPackList(const CutInputs& cut, const Survey& survey) {
  return LeadInPackList(cut, survey, HeadersBeforeTheCopy(cut, survey));
}

std::uint64_t LeadInDelay(const Survey& survey, const std::vector<std::vector<std::uint8_t>>& lead_in) {
  const std::optional<PackHeader> first = ParsePackHeader(survey.first_pack_header);
  if (!first || lead_in.empty()) return 0;
  std::uint64_t ticks = TicksAtMuxRate(survey.first_pack_header, *first, lead_in.back().size());
  for (std::size_t i = 0; i + 1 < lead_in.size(); ++i) {
    if (const std::optional<PackHeader> header = ParsePackHeader(lead_in[i])) {
      ticks += TicksAtMuxRate(lead_in[i], *header, lead_in[i].size());
    }
  }
  return ticks > first->scr ? ticks - first->scr : 0;
}

std::vector<std::uint8_t> LeadInPacks(const CutInputs& cut, const Survey& survey) {
  return OneAfterAnother(LeadInPackList(cut, survey));
}

std::vector<std::uint8_t> SystemHeaderPack(std::span<const std::uint8_t> pack_header,
                                           std::span<const std::uint8_t> system_header, std::size_t size) {
  const std::size_t headers_size = pack_header.size() + system_header.size();
  const std::size_t rest = size >= headers_size + kPacketHeaderSize ? size - headers_size : 0;
  std::vector<std::uint8_t> pack(headers_size + rest);
  ByteWriter writer(pack);
  writer.Write(pack_header);
  writer.Write(system_header);
  if (rest > 0) PadTheRest(writer);
  return pack;
}

}  // namespace splicery
