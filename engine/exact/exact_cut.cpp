#include "exact/exact_cut.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "bytes/damage_log.h"
#include "disc/cd_sector.h"
#include "exact/exact_cut_plan.h"
#include "exact/pack_rewrite.h"
#include "faithful/facts_geometry.h"
#include "index/picture_index.h"
#include "mpeg/audio_frames.h"
#include "mpeg/frame_time_text.h"
#include "mpeg/gop_header.h"
#include "mpeg/logical_stream_reader.h"
#include "mpeg/pack_packets.h"
#include "mpeg/stream_geometry.h"
#include "mpeg/stream_syntax.h"
#include "mpeg/video_packet_demuxer.h"
#include "numbers/number_text.h"
#include "output/target_output.h"
#include "output/write_ending.h"

namespace splicery {

namespace {

constexpr double kTicksPerSecond = 90000.0;
// A sequence header with its quantiser matrices and extensions fits one packet easily.
constexpr std::size_t kMaxSequenceHeaderSize = 16 * 1024;
// The lead-in pack takes the size of the cut's first pack up to this size.
constexpr std::int64_t kMaxLeadInPackSize = 16 * 1024;
// A system header is looked for this far into the stream.
constexpr std::size_t kSystemHeaderSearch = 64 * 1024;
// The GOP header's byte that holds its closed and broken-link flags.
constexpr std::int64_t kGopFlagsByte = 7;
// Progress shares: reading the index, surveying the cut, writing it.
constexpr int kIndexShare = 33;
constexpr int kSurveyShare = 33;

struct PackView {
  std::int64_t logical = 0;
  std::span<const std::uint8_t> bytes;
  std::optional<PackSpan> layout;
};

// The logical stream from a pack on, pack by pack; in raw sectors one
// sector's user data at a time. A pack longer than a read comes in pieces,
// the later ones without a pack header. End codes between packs are passed
// over: the target gets its own at its end.
class PackReader {
 public:
  PackReader(const ByteSource& source, const StreamGeometry& geometry, std::int64_t from, DamageLog& damage)
      : reader_(source, geometry, from, damage), raw_(geometry.raw_sectors) {}

  bool Next(PackView& view) {
    reader_.Advance(taken_);
    taken_ = 0;
    for (;;) {
      const std::size_t have = reader_.Ensure(LogicalStreamReader::kMaxEnsure);
      if (have == 0) return false;
      std::span<const std::uint8_t> bytes(reader_.Data(), have);
      if (raw_) {
        const auto left = static_cast<std::size_t>(kSectorUserDataSize - reader_.Position() % kSectorUserDataSize);
        bytes = bytes.first(std::min(have, left));
        view.layout = ParsePack(bytes, true);
        taken_ = bytes.size();
      } else {
        if (bytes.size() >= kEndCodeBytes.size() &&
            std::equal(kEndCodeBytes.begin(), kEndCodeBytes.end(), bytes.begin())) {
          reader_.Advance(kEndCodeBytes.size());
          continue;
        }
        view.layout = ParsePack(bytes, false);
        if (!view.layout && continuing_) view.layout = ParseMorePackets(bytes);
        if (view.layout && view.layout->size == 0) view.layout.reset();
        taken_ = view.layout ? view.layout->size : UnreadableRun(bytes);
        continuing_ = view.layout && view.layout->continues;
      }
      view.logical = reader_.Position();
      view.bytes = bytes.first(taken_);
      return true;
    }
  }

 private:
  // Bytes up to the next pack or end code.
  static std::size_t UnreadableRun(std::span<const std::uint8_t> bytes) {
    for (std::size_t at = 1; at + 4 <= bytes.size(); ++at) {
      if (bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1 &&
          (bytes[at + 3] == kPackCode || bytes[at + 3] == kEndCode)) {
        return at;
      }
    }
    return bytes.size();
  }

  LogicalStreamReader reader_;
  bool raw_;
  std::size_t taken_ = 0;
  bool continuing_ = false;
};

// Where a packet's payload lies in the logical stream.
struct PayloadRange {
  std::int64_t begin;
  std::int64_t end;
};

PayloadRange PayloadOf(const PackView& pack, const PacketSpan& packet) {
  const std::int64_t begin = pack.logical + static_cast<std::int64_t>(packet.payload_offset);
  return {begin, begin + static_cast<std::int64_t>(packet.PayloadSize())};
}

bool IsAudio(std::uint8_t code) { return code >= kFirstAudioStreamCode && code <= kLastAudioStreamCode; }

// Pictures in coded order: logical offset of the picture start code, display number.
using CodedPictures = std::vector<std::pair<std::int64_t, std::uint32_t>>;

CodedPictures CodedOrder(const PictureIndex& index, const StreamGeometry& geometry) {
  CodedPictures coded;
  coded.reserve(index.pictures.size());
  for (std::uint32_t n = 0; n < index.pictures.size(); ++n) {
    coded.emplace_back(LogicalOffsetOf(geometry, index.pictures[n].PictureOffset()), n);
  }
  std::sort(coded.begin(), coded.end());
  return coded;
}

// The first picture whose start code begins in [begin, end).
std::optional<std::uint32_t> FirstPictureIn(const CodedPictures& coded, std::int64_t begin, std::int64_t end) {
  const auto found = std::lower_bound(coded.begin(), coded.end(), std::make_pair(begin, std::uint32_t{0}));
  if (found == coded.end() || found->first >= end) return std::nullopt;
  return found->second;
}

struct StampedRange {
  std::int64_t begin;
  std::int64_t end;
  std::uint64_t pts;
};

// One audio stream of the cut: its frames, their times, and the bytes kept.
struct AudioTrack {
  AudioFrameWalker walker;
  std::vector<StampedRange> stamped;
  std::vector<std::optional<double>> times;  // in 90 kHz ticks, one per frame
  std::int64_t keep_from = 0;
  std::int64_t keep_to = 0;

  double Duration(std::size_t frame) const {
    const AudioFrame& f = walker.Frames()[frame];
    return f.samples * kTicksPerSecond / f.sample_rate;
  }

  // A packet time stamp belongs to the first frame that starts in its packet.
  void TimeFrames() {
    const std::vector<AudioFrame>& frames = walker.Frames();
    times.assign(frames.size(), std::nullopt);
    for (const StampedRange& range : stamped) {
      const auto found = std::lower_bound(frames.begin(), frames.end(), range.begin,
                                          [](const AudioFrame& f, std::int64_t at) { return f.position < at; });
      if (found != frames.end() && found->position < range.end) {
        times[static_cast<std::size_t>(found - frames.begin())] = static_cast<double>(range.pts);
      }
    }
    for (std::size_t i = 1; i < times.size(); ++i) {
      if (!times[i] && times[i - 1]) times[i] = *times[i - 1] + Duration(i - 1);
    }
    for (std::size_t i = times.size(); i-- > 1;) {
      if (!times[i - 1] && times[i]) times[i - 1] = *times[i] - Duration(i - 1);
    }
  }

  // Whole frames from the first that starts within a frame of the video's
  // start to the last that starts before its end.
  void ChooseFrames(std::optional<double> video_start, std::optional<double> video_end) {
    const std::vector<AudioFrame>& frames = walker.Frames();
    const auto whole = [&](std::size_t i) { return frames[i].position + frames[i].length <= walker.BytesFed(); };
    std::optional<std::size_t> first;
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      if (!whole(i)) continue;
      const bool late_enough = !video_start || !times[i] || *times[i] > *video_start - Duration(i);
      const bool early_enough = !video_end || !times[i] || *times[i] < *video_end;
      if (!first && late_enough) first = i;
      if (first && early_enough) last = i;
    }
    if (!first || !last) return;
    keep_from = frames[*first].position;
    keep_to = frames[*last].position + frames[*last].length;
  }

  // The frame that starts first in [begin, end), and its time.
  std::optional<std::pair<std::size_t, std::optional<double>>> FirstFrameIn(std::int64_t begin,
                                                                            std::int64_t end) const {
    const std::vector<AudioFrame>& frames = walker.Frames();
    const auto found = std::lower_bound(frames.begin(), frames.end(), begin,
                                        [](const AudioFrame& f, std::int64_t at) { return f.position < at; });
    if (found == frames.end() || found->position >= end) return std::nullopt;
    const auto i = static_cast<std::size_t>(found - frames.begin());
    return std::make_pair(i, times[i]);
  }
};

// What the survey of the cut's packs found.
struct Survey {
  std::int64_t first_pack_size = 0;
  std::vector<std::uint8_t> first_pack_header;
  std::int64_t range_end = 0;  // logical offset after the last pack copied
  bool video_start_found = false;
  bool video_end_found = false;
  std::optional<double> video_start_time;  // PTS of the I picture, in 90 kHz ticks
  std::map<std::uint8_t, AudioTrack> audio;
};

class ExactCutWriter {
 public:
  ExactCutWriter(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                 const ExactCutPlan& plan, EngineHost& host)
      : source_(source),
        geometry_(geometry),
        index_(index),
        plan_(plan),
        host_(host),
        coded_(CodedOrder(index, geometry)),
        first_pack_(LogicalOffsetOf(geometry, plan.first_pack)),
        video_start_(LogicalOffsetOf(geometry, plan.video_start)),
        video_end_(plan.video_end ? std::optional(LogicalOffsetOf(geometry, *plan.video_end)) : std::nullopt) {
    const std::optional<PictureRate> rate = PictureRateOfCode(index.sequence_headers[plan.sequence_header].rate_code);
    if (rate) picture_ticks_ = kTicksPerSecond * rate->denominator / rate->numerator;
  }

  // Reads the cut's packs once: the packets' time stamps and the audio frames. False on a user break.
  bool SurveyPacks() {
    DamageLog damage;
    PackReader packs(source_, geometry_, first_pack_, damage);
    PackView pack;
    std::optional<std::pair<std::uint32_t, std::uint64_t>> stamped_picture;
    while (packs.Next(pack)) {
      if (BreakAsked()) return false;
      Progress(kIndexShare, kSurveyShare, pack.logical);
      if (survey_.first_pack_header.empty()) {
        if (!pack.layout) throw ExactCutError("Exact cut: no pack header where the cut starts");
        if (!pack.layout->continues) survey_.first_pack_size = static_cast<std::int64_t>(pack.bytes.size());
        survey_.first_pack_header.assign(pack.bytes.begin(), pack.bytes.begin() + kPackHeaderSize);
      }
      survey_.range_end = pack.logical + static_cast<std::int64_t>(pack.bytes.size());
      for (const PacketSpan& packet : pack.layout ? pack.layout->packets : std::vector<PacketSpan>{}) {
        const PayloadRange payload = PayloadOf(pack, packet);
        if (packet.stream_code == index_.video_stream_code && packet.parsed) {
          survey_.video_start_found |= payload.begin <= video_start_ && video_start_ < payload.end;
          survey_.video_end_found |= video_end_ && payload.begin <= *video_end_ && *video_end_ < payload.end;
          const std::optional<std::uint32_t> picture = FirstPictureIn(coded_, payload.begin, payload.end);
          if (packet.pts && picture && !stamped_picture) stamped_picture = {{*picture, *packet.pts}};
        } else if (IsAudio(packet.stream_code) && packet.parsed) {
          AudioTrack& track = survey_.audio[packet.stream_code];
          const std::int64_t at = track.walker.BytesFed();
          track.walker.Append(pack.bytes.subspan(packet.payload_offset, packet.PayloadSize()));
          if (packet.pts) track.stamped.push_back({at, track.walker.BytesFed(), *packet.pts});
        }
      }
      if (video_end_ && *video_end_ < survey_.range_end) break;
    }
    if (!survey_.video_start_found) {
      throw ExactCutError("Exact cut: the I picture's video packet cannot be read");
    }
    if (video_end_ && !survey_.video_end_found) {
      throw ExactCutError("Exact cut: the video packet after the last picture cannot be read");
    }
    if (stamped_picture && picture_ticks_ > 0) {
      survey_.video_start_time = static_cast<double>(stamped_picture->second) +
                                 (static_cast<double>(plan_.first_picture) - stamped_picture->first) * picture_ticks_;
    }
    std::optional<double> video_end_time;
    if (survey_.video_start_time) {
      video_end_time = *survey_.video_start_time + (plan_.last_picture - plan_.first_picture + 1.0) * picture_ticks_;
    }
    for (auto& [code, track] : survey_.audio) {
      track.walker.Finish();
      track.TimeFrames();
      track.ChooseFrames(survey_.video_start_time, video_end_time);
    }
    return true;
  }

  // Writes the lead-in pack and the cut's packs. False on a user break.
  bool Write(TargetOutput& output) {
    WriteLeadIn(output);
    DamageLog damage;
    PackReader packs(source_, geometry_, first_pack_, damage);
    PackView pack;
    std::map<std::uint8_t, std::int64_t> audio_position;
    std::int64_t video_kept = 0;
    std::vector<std::uint8_t> work;
    while (!output.Failed() && packs.Next(pack) && pack.logical < survey_.range_end) {
      if (BreakAsked()) return false;
      Progress(kIndexShare + kSurveyShare, 99 - kIndexShare - kSurveyShare, pack.logical);
      work.assign(pack.bytes.begin(), pack.bytes.end());
      bool changed = false;
      for (const PacketSpan& packet : pack.layout ? pack.layout->packets : std::vector<PacketSpan>{}) {
        if (!packet.parsed) continue;
        const PayloadRange payload = PayloadOf(pack, packet);
        if (packet.stream_code == index_.video_stream_code) {
          const std::int64_t from = std::clamp(video_start_, payload.begin, payload.end);
          const std::int64_t to = std::clamp(video_end_.value_or(payload.end), from, payload.end);
          if (plan_.starts_with_gop_header && plan_.needs_broken_link && video_kept <= kGopFlagsByte &&
              kGopFlagsByte < video_kept + (to - from)) {
            SetBrokenLink(work[packet.payload_offset +
                               static_cast<std::size_t>(from - payload.begin + kGopFlagsByte - video_kept)]);
            changed = true;
          }
          video_kept += to - from;
          changed |= Trim(work, packet, payload, from, to, VideoStamps(packet, payload, from, to));
        } else if (IsAudio(packet.stream_code)) {
          const AudioTrack& track = survey_.audio.at(packet.stream_code);
          std::int64_t& position = audio_position[packet.stream_code];
          const PayloadRange audio{position, position + static_cast<std::int64_t>(packet.PayloadSize())};
          position = audio.end;
          const std::int64_t from = std::clamp(track.keep_from, audio.begin, audio.end);
          const std::int64_t to = std::clamp(track.keep_to, from, audio.end);
          changed |= Trim(work, packet, audio, from, to, AudioStamps(track, packet, audio, from, to));
        }
      }
      output.Write(changed ? std::span<const std::uint8_t>(work) : pack.bytes);
    }
    return true;
  }

 private:
  bool BreakAsked() { return TakeUserBreak(host_); }

  void Progress(int base, int share, std::int64_t position) {
    const std::int64_t end = video_end_.value_or(LogicalOffsetOf(geometry_, geometry_.size));
    const std::int64_t span = std::max<std::int64_t>(end - first_pack_, 1);
    const std::int64_t done = std::clamp<std::int64_t>(position - first_pack_, 0, span);
    host_.SetProgress(base + static_cast<int>(done * share / span));
  }

  // Keeps [from, to) of the payload at [payload.begin, payload.end); tells whether anything changed.
  static bool Trim(std::vector<std::uint8_t>& work, const PacketSpan& packet, const PayloadRange& payload,
                   std::int64_t from, std::int64_t to, StampChoice stamps) {
    if (from == payload.begin && to == payload.end) return false;
    KeepPayload(work, packet, static_cast<std::size_t>(from - payload.begin),
                static_cast<std::size_t>(to - payload.begin), stamps);
    return true;
  }

  // A time stamp stays with the picture it was written for; a kept range
  // whose first picture lost its stamp gets one worked out from the I picture's.
  StampChoice VideoStamps(const PacketSpan& packet, const PayloadRange& payload, std::int64_t from,
                          std::int64_t to) const {
    const std::optional<std::uint32_t> stamped = FirstPictureIn(coded_, payload.begin, payload.end);
    const std::optional<std::uint32_t> first_kept = FirstPictureIn(coded_, from, to);
    if (!first_kept) return {};
    if (packet.pts && stamped == first_kept) return {StampChoice::Kind::Original};
    if (!survey_.video_start_time) return {};
    const double time =
        *survey_.video_start_time + (static_cast<double>(*first_kept) - plan_.first_picture) * picture_ticks_;
    return {StampChoice::Kind::Fresh, static_cast<std::uint64_t>(std::llround(time))};
  }

  static StampChoice AudioStamps(const AudioTrack& track, const PacketSpan& packet, const PayloadRange& audio,
                                 std::int64_t from, std::int64_t to) {
    const auto stamped = track.FirstFrameIn(audio.begin, audio.end);
    const auto first_kept = track.FirstFrameIn(from, to);
    if (!first_kept) return {};
    if (packet.pts && stamped && stamped->first == first_kept->first) return {StampChoice::Kind::Original};
    if (!first_kept->second) return {};
    return {StampChoice::Kind::Fresh, static_cast<std::uint64_t>(std::llround(*first_kept->second))};
  }

  // The sequence header's bytes as the video stream holds them, wherever packets split them.
  std::vector<std::uint8_t> SequenceHeaderBytes() const {
    const SequenceHeaderEntry& entry = index_.sequence_headers[plan_.sequence_header];
    const std::int64_t from = LogicalOffsetOf(geometry_, entry.offset);
    const std::int64_t to = LogicalOffsetOf(geometry_, entry.end_offset);
    DamageLog damage;
    LogicalStreamReader reader(source_, geometry_, LogicalOffsetOf(geometry_, entry.pack_offset), damage);
    VideoPacketDemuxer demuxer(reader, damage, index_.video_stream_code);
    std::vector<std::uint8_t> bytes;
    VideoPayload payload;
    while (demuxer.Next(payload) && payload.logical < to && bytes.size() <= kMaxSequenceHeaderSize) {
      const std::int64_t begin = std::max(from, payload.logical);
      const std::int64_t end = std::min(to, payload.logical + static_cast<std::int64_t>(payload.size));
      if (begin < end)
        bytes.insert(bytes.end(), payload.data + (begin - payload.logical), payload.data + (end - payload.logical));
    }
    if (bytes.size() < kSequenceHeaderFieldsSize + 4 || bytes.size() > kMaxSequenceHeaderSize) {
      throw ExactCutError("Exact cut: the sequence header at offset " + IntegerText(entry.offset) +
                          " cannot be read whole");
    }
    return bytes;
  }

  // The source's first system header; empty when it has none near its start.
  std::vector<std::uint8_t> SystemHeaderBytes() const {
    DamageLog damage;
    LogicalStreamReader reader(source_, geometry_, 0, damage);
    const std::size_t have = reader.Ensure(kSystemHeaderSearch);
    const std::uint8_t* data = reader.Data();
    for (std::size_t at = 0; at + kSystemHeaderFixedSize <= have; ++at) {
      if (data[at] != 0 || data[at + 1] != 0 || data[at + 2] != 1 || data[at + 3] != kSystemHeaderCode) continue;
      const std::size_t size = kSystemHeaderFixedSize + static_cast<std::size_t>(LengthFieldOf(data + at));
      if (at + size > have) break;
      return {data + at, data + at + size};
    }
    return {};
  }

  // The GOP header's time code counts whole pictures per second.
  int PicturesPerSecond() const {
    const std::optional<PictureRate> rate = PictureRateOfCode(index_.sequence_headers[plan_.sequence_header].rate_code);
    return rate ? static_cast<int>(std::lround(static_cast<double>(rate->numerator) / rate->denominator)) : 0;
  }

  // A pack of the cut's first pack's size: its pack header, the system
  // header, and a video packet holding the sequence header in force (and a
  // GOP header when the I picture comes without one).
  void WriteLeadIn(TargetOutput& output) const {
    std::vector<std::uint8_t> pack = survey_.first_pack_header;
    const std::vector<std::uint8_t> system_header = SystemHeaderBytes();
    pack.insert(pack.end(), system_header.begin(), system_header.end());
    std::vector<std::uint8_t> video_headers = SequenceHeaderBytes();
    if (plan_.gop_header_in_lead_in) {
      const auto gop_header = GopHeaderBytes(plan_.first_picture, PicturesPerSecond(), plan_.needs_broken_link);
      video_headers.insert(video_headers.end(), gop_header.begin(), gop_header.end());
    }
    const auto target_size =
        static_cast<std::size_t>(survey_.first_pack_size <= kMaxLeadInPackSize ? survey_.first_pack_size : 0);
    const std::size_t video_size = kPacketHeaderSize + 1 + video_headers.size();
    const std::size_t rest = target_size > pack.size() + video_size ? target_size - pack.size() - video_size : 0;
    // Too little room left for a padding packet goes to stuffing bytes.
    const std::size_t stuffing = rest < kPacketHeaderSize ? rest : 0;
    const std::size_t length = 1 + stuffing + video_headers.size();
    pack.insert(pack.end(), {0x00, 0x00, 0x01, index_.video_stream_code, static_cast<std::uint8_t>(length >> 8),
                             static_cast<std::uint8_t>(length & 0xFF)});
    pack.insert(pack.end(), stuffing, kStuffingByte);
    pack.push_back(kNoStampsMarker);
    pack.insert(pack.end(), video_headers.begin(), video_headers.end());
    if (rest >= kPacketHeaderSize) {
      const std::size_t padding = rest - kPacketHeaderSize;
      pack.insert(pack.end(), {0x00, 0x00, 0x01, kPaddingStreamCode, static_cast<std::uint8_t>(padding >> 8),
                               static_cast<std::uint8_t>(padding & 0xFF)});
      pack.insert(pack.end(), padding, kStuffingByte);
    }
    output.Write(pack);
  }

  const ByteSource& source_;
  const StreamGeometry& geometry_;
  const PictureIndex& index_;
  const ExactCutPlan& plan_;
  EngineHost& host_;
  const CodedPictures coded_;
  const std::int64_t first_pack_;
  const std::int64_t video_start_;
  const std::optional<std::int64_t> video_end_;
  double picture_ticks_ = 0;
  Survey survey_;
};

std::uint32_t PictureNumberOf(const std::string& text, const char* what) {
  const std::int32_t number = IntegerFromText(text);
  if (number < 0) throw ExactCutError(std::string("Exact cut: the ") + what + " picture " + text + " is negative");
  return static_cast<std::uint32_t>(number);
}

std::string PictureText(std::uint32_t number, std::optional<PictureRate> rate) {
  return IntegerText(number) + " (" + FrameTimeText(number, rate.value_or(PictureRate{0, 0})) + ")";
}

// Reads the whole source into a picture index; the host's progress and break apply.
std::optional<PictureIndex> IndexSource(const ByteSource& source, const StreamGeometry& geometry, EngineHost& host) {
  std::atomic<bool> cancel = false;
  PictureIndex index = BuildPictureIndex(source, geometry, &cancel, [&](std::int64_t done, std::int64_t total) {
    host.SetProgress(static_cast<int>(done * kIndexShare / std::max<std::int64_t>(total, 1)));
    if (TakeUserBreak(host)) cancel = true;
  });
  if (cancel) return std::nullopt;
  return index;
}

}  // namespace

EngineStatus WriteExactCut(std::unique_ptr<ByteSource>& source, FileHandle& target, const SourceFacts& facts,
                           const CutRequest& request, EngineHost& host) {
  const std::uint32_t start = PictureNumberOf(request.start_frame_text, "first");
  // No end text asks for the last picture, whatever its number.
  const std::uint32_t asked_end = request.end_frame_text ? PictureNumberOf(*request.end_frame_text, "last")
                                                         : std::numeric_limits<std::uint32_t>::max();
  if (start > asked_end) {
    throw ExactCutError("Exact cut: the first picture " + IntegerText(start) + " comes after the last " +
                        IntegerText(asked_end));
  }

  const std::unique_ptr<TargetOutput> output = TargetOutput::Open(target.Descriptor());
  if (!output) return RefuseForMemory(source, target, host);
  const auto finish = [&](bool user_break) { return FinishWrite(*output, source, target, host, user_break); };

  host.FocusBreakControl();
  const StreamGeometry geometry = GeometryOf(facts);
  const std::optional<PictureIndex> index = IndexSource(*source, geometry, host);
  if (!index) return finish(true);
  if (index->pictures.empty()) throw ExactCutError("Exact cut: " + index->note);
  if (!index->note.empty()) host.AppendLogLine(LogKind::Writing, "[WARN] Picture index: " + index->note);

  const auto last_number = static_cast<std::uint32_t>(index->pictures.size() - 1);
  if (start > last_number) {
    throw ExactCutError("Exact cut: the first picture " + IntegerText(start) + " is past the last picture " +
                        IntegerText(last_number));
  }
  std::uint32_t end = std::min(asked_end, last_number);
  if (request.end_frame_text && asked_end > last_number) {
    host.AppendLogLine(LogKind::Writing, "[WARN] Picture " + IntegerText(asked_end) + " is past the last picture " +
                                             IntegerText(last_number) + ": the cut ends there");
  }
  const std::variant<ExactCutPlan, ExactCutRefusal> planned = PlanExactCut(*index, start, end);
  if (const auto* refusal = std::get_if<ExactCutRefusal>(&planned))
    throw ExactCutError("Exact cut: " + refusal->reason);
  const ExactCutPlan& plan = std::get<ExactCutPlan>(planned);

  ExactCutWriter writer(*source, geometry, *index, plan, host);
  if (!writer.SurveyPacks()) return finish(true);
  const std::optional<PictureRate> rate = PictureRateOfCode(index->sequence_headers[plan.sequence_header].rate_code);
  host.AppendLogLine(LogKind::Writing, "[INFO] Exact cut: from I picture " + PictureText(plan.first_picture, rate) +
                                           " to picture " + PictureText(plan.last_picture, rate));
  return finish(!writer.Write(*output));
}

}  // namespace splicery
