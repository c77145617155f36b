#include "exact/exact_lead_in.h"

#include <cmath>
#include <optional>
#include <span>

#include "bytes/byte_cursor.h"
#include "bytes/damage_log.h"
#include "exact/exact_cut_error.h"
#include "mpeg/gop_header.h"
#include "mpeg/logical_stream_reader.h"
#include "mpeg/pack_header.h"
#include "mpeg/packet_header.h"
#include "mpeg/start_code_scanner.h"
#include "mpeg/stream_syntax.h"
#include "mpeg/video_bytes.h"
#include "numbers/number_text.h"

namespace splicery {

namespace {

// A sequence header with its quantiser matrices and extensions fits one packet easily.
constexpr std::size_t kMaxSequenceHeaderSize = 16 * 1024;
// The lead-in pack takes the size of the cut's first pack up to this size.
constexpr std::int64_t kMaxLeadInPackSize = 16 * 1024;
// A system header is looked for this far into the stream: past the empty
// sectors a Video CD track starts with.
constexpr std::size_t kSystemHeaderSearch = LogicalStreamReader::kMaxEnsure;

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

// The lead-in pack goes before the cut's first pack, whose header it took:
// its clock reference one pack's time earlier, so that it arrives no faster
// than the mux rate allows (at the stream's start, as early as the clock goes).
void ArriveBeforeTheFirstPack(std::span<std::uint8_t> pack) {
  const std::optional<PackHeader> header = ParsePackHeader(pack);
  if (!header) return;
  const auto ticks =
      static_cast<std::uint64_t>(PackTicks(static_cast<std::int64_t>(pack.size()), PackMuxRate(pack, *header)));
  SetPackClockReference(pack, *header, header->scr >= ticks ? header->scr - ticks : 0);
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

std::vector<std::uint8_t> SystemHeaderBytes(const ByteSource& source, const StreamGeometry& geometry) {
  DamageLog damage;
  LogicalStreamReader reader(source, geometry, 0, damage);
  const std::size_t have = reader.Ensure(kSystemHeaderSearch);
  const std::span<const std::uint8_t> head(reader.Data(), have);
  const std::optional<std::size_t> at =
      FindStartCode(head, 0, [](std::uint8_t code) { return code == kSystemHeaderCode; });
  if (!at) return {};
  ByteReader header(head);
  header.Seek(*at + kSystemHeaderFixedSize - 2);
  const std::size_t size = kSystemHeaderFixedSize + header.ReadBigEndian16();
  header.Seek(*at);
  const std::span<const std::uint8_t> bytes = header.Read(size);
  return {bytes.begin(), bytes.end()};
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
  if (rest >= kPacketHeaderSize) {
    WritePacketStart(writer, kPaddingStreamCode, rest - kPacketHeaderSize);
    writer.Fill(writer.Remaining(), kStuffingByte);
  }
  return pack;
}

std::vector<std::uint8_t> LeadInPack(const CutInputs& cut, const Survey& survey) {
  return LeadInPack(cut, survey, SystemHeaderBytes(cut.source, cut.geometry));
}

std::vector<std::uint8_t> LeadInPack(const CutInputs& cut, const Survey& survey,
                                     std::span<const std::uint8_t> system_header) {
  std::vector<std::uint8_t> video_headers =
      SequenceHeaderBytes(cut.source, cut.geometry, cut.index, cut.plan.sequence_header);
  if (cut.plan.gop_header_in_lead_in) {
    const auto gop_header = GopHeaderBytes(cut.plan.first_picture, PicturesPerSecond(cut), cut.plan.needs_broken_link);
    video_headers.insert(video_headers.end(), gop_header.begin(), gop_header.end());
  }
  const auto size = static_cast<std::size_t>(survey.first_pack_size <= kMaxLeadInPackSize ? survey.first_pack_size : 0);
  std::vector<std::uint8_t> pack = VideoBytesPack(survey.first_pack_header, system_header, cut.index.video_stream_code,
                                                  survey.mpeg2_packs, video_headers, size);
  ArriveBeforeTheFirstPack(pack);
  return pack;
}

}  // namespace splicery
