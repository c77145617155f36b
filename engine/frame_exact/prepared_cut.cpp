#include "frame_exact/prepared_cut.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <variant>
#include <vector>

#include "exact/exact_cut_error.h"
#include "exact/exact_lead_in.h"
#include "frame_exact/video_room.h"
#include "mpeg/pack_header.h"
#include "mpeg/packet_header.h"
#include "mpeg/stream_syntax.h"
#include "numbers/number_text.h"
#include "output/write_ending.h"

namespace splicery {

namespace {

// A run paced by the video buffer that does not fit is encoded again from a
// buffer less full, by the share of it the try was too long and these bytes
// more, for what the encoder moves; by this share at least, down to this
// fullness, this many tries in all.
constexpr double kSpareBytes = 512;
constexpr double kLeastFullnessStep = 0.02;
// Whatever the tries before showed, a share less sheds at least this share of the buffer.
constexpr double kLeastSheddingShare = 0.25;
constexpr double kLeastFullness = 0.2;
constexpr int kMostPaceTries = 6;

std::string RunText(PictureRun run) {
  return run.first == run.last ? IntegerText(run.first) : IntegerText(run.first) + "-" + IntegerText(run.last);
}

// A run too short to fit the buffer where it meets the copy takes in the
// copy's next group of pictures at the start, or its last anchor's pictures at the end.
FrameExactPlan WiderRuns(const PictureIndex& index, const FrameExactPlan& plan, Misfit misfit) {
  if (misfit == Misfit::Head) return PlanFrameExact(index, plan.start, plan.end, plan.copy->first + 1, plan.copy->last);
  if (plan.copy->last == plan.copy->first) return PlanFrameExact(index, plan.start, plan.end, plan.end + 1);
  return PlanFrameExact(index, plan.start, plan.end, plan.copy->first, plan.copy->last - 1);
}

// The pack holding the first video byte of the copy's end, or where to look for it.
std::int64_t TailSearchFrom(const CopyPart& part, const PictureIndex& index) {
  return part.last_copied ? index.pictures[*part.last_copied].CutStart() : part.plan.first_pack;
}

// Places the runs paced by the video buffer: 0 when they fit, else the bytes too many.
std::int64_t PlacePaced(PreparedCut& prepared, EncodedRuns runs, const CutInputs& cut) {
  if (!prepared.part.copies_video) {
    std::variant<WholeRoom, PaceMiss> whole = PaceWhole(cut, prepared.part, runs.tail);
    if (const PaceMiss* miss = std::get_if<PaceMiss>(&whole)) return miss->excess;
    prepared.whole_room = std::move(std::get<WholeRoom>(whole));
  } else if (!runs.head.bytes.empty()) {
    std::variant<PacedHead, PaceMiss> head = PaceHead(cut, prepared.part, runs);
    if (const PaceMiss* miss = std::get_if<PaceMiss>(&head)) return miss->excess;
    prepared.head_room = std::move(std::get<PacedHead>(head).room);
    runs.head = std::move(std::get<PacedHead>(head).run);
  }
  prepared.runs = std::move(runs);
  return 0;
}

using Encoder = std::function<std::variant<EncodedRuns, Misfit>(double fullness)>;

// The fullness of each next try: less by the share of the buffer the run
// was too long, as far as a share less made the run shorter in the tries
// before (a run with no VBV delays to meet sheds less than that share).
class FullnessSteps {
 public:
  explicit FullnessSteps(double buffer_bytes) : buffer_bytes_(buffer_bytes), bytes_per_share_(buffer_bytes) {}

  // After a try at `fullness` whose run took `size` bytes, `excess` too many.
  double Next(double fullness, double size, std::int64_t excess) {
    if (fullness < last_fullness_ && size < last_size_) {
      bytes_per_share_ = std::clamp((last_size_ - size) / (last_fullness_ - fullness),
                                    kLeastSheddingShare * buffer_bytes_, buffer_bytes_);
    }
    last_fullness_ = fullness;
    last_size_ = size;
    return fullness - std::max(kLeastFullnessStep, (static_cast<double>(excess) + kSpareBytes) / bytes_per_share_);
  }

 private:
  double buffer_bytes_;
  double bytes_per_share_;
  double last_fullness_ = 0;
  double last_size_ = 0;
};

double PacedBytes(const PreparedCut& prepared, const EncodedRuns& runs) {
  return static_cast<double>(prepared.part.copies_video ? runs.head.bytes.size() : runs.tail.bytes.size());
}

// The runs, encoded from `fullness`, and then from a buffer less full at
// each try, by about as much as the try before was too long, until they fit
// paced; false when none does, and the runs stay as they were.
bool PaceByFullness(PreparedCut& prepared, const CutInputs& cut, const Encoder& encode, double fullness) {
  if (prepared.runs.buffer_bytes <= 0) return PlacePaced(prepared, prepared.runs, cut) == 0;
  FullnessSteps steps(prepared.runs.buffer_bytes);
  double size = PacedBytes(prepared, prepared.runs);
  std::int64_t excess = PlacePaced(prepared, prepared.runs, cut);
  for (int tries = 1; excess > 0 && tries < kMostPaceTries; ++tries) {
    fullness = steps.Next(fullness, size, excess);
    if (fullness < kLeastFullness) return false;
    std::variant<EncodedRuns, Misfit> encoded;
    try {
      encoded = encode(fullness);
    } catch (const ExactCutError&) {
      return false;  // a whole cut that no longer fits the buffer
    }
    // A run that no longer meets the copy's buffer is not made longer for it.
    if (std::holds_alternative<Misfit>(encoded)) return false;
    size = PacedBytes(prepared, std::get<EncodedRuns>(encoded));
    excess = PlacePaced(prepared, std::move(std::get<EncodedRuns>(encoded)), cut);
  }
  return excess == 0;
}

// The runs encoded from `fullness`, or from the fullest start where they do
// not fit from there; `fullness` tells which.
std::variant<EncodedRuns, Misfit> EncodeFrom(const Encoder& encode, double& fullness) {
  if (fullness < kStartFullness) {
    try {
      std::variant<EncodedRuns, Misfit> encoded = encode(fullness);
      if (!std::holds_alternative<Misfit>(encoded)) return encoded;
    } catch (const ExactCutError&) {
      // A whole cut that does not fit the buffer from there; a fault of the source shows again below.
    }
  }
  fullness = kStartFullness;
  return encode(fullness);
}

// As before pacing: the run before the copy in the padding from the first
// packet on, the copy starting early enough for it to find room.
bool PlaceUnpaced(PreparedCut& prepared, const CutInputs& cut) {
  prepared.whole_room = std::nullopt;
  if (!prepared.part.copies_video || prepared.runs.head.bytes.empty()) {
    prepared.head_room = HeadRoom{};
    return true;
  }
  const std::optional<HeadRoom> room = HeadRoomStart(cut, prepared.part, prepared.runs.head.bytes.size());
  if (room) prepared.head_room = *room;
  return room.has_value();
}

}  // namespace

CutInputs FrameExactInputs(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                           const PreparedCut& prepared) {
  CutInputs cut = InputsOf(source, geometry, index, prepared.part.plan);
  TakeFrameExactRanges(prepared, cut);
  return cut;
}

void TakeFrameExactRanges(const PreparedCut& prepared, CutInputs& cut) {
  const std::optional<std::pair<std::int64_t, std::int64_t>>& skip = prepared.part.skip;
  cut.video_skip = std::nullopt;
  if (skip) cut.video_skip = {LogicalOffsetOf(cut.geometry, skip->first), LogicalOffsetOf(cut.geometry, skip->second)};
  cut.audio_pictures = {prepared.plan.start, prepared.plan.end};
}

std::optional<PreparedCut> PrepareFrameExact(const ByteSource& source, const StreamGeometry& geometry,
                                             const PictureIndex& index, FrameExactPlan plan, ReencodeFunction reencode,
                                             EngineHost& host, double start_fullness) {
  const auto stopped = [&host] { return TakeUserBreak(host); };
  try {
    for (;;) {
      CopyPart part = CopyPartOf(source, geometry, index, plan);
      double fullness = start_fullness;
      std::variant<EncodedRuns, Misfit> encoded = EncodeFrom(
          [&](double at) { return EncodeRuns(source, geometry, index, plan, part, reencode, stopped, at); }, fullness);
      if (const Misfit* misfit = std::get_if<Misfit>(&encoded)) {
        plan = WiderRuns(index, plan, *misfit);
        continue;
      }
      PreparedCut prepared{plan, std::move(part), std::move(std::get<EncodedRuns>(encoded)), {}, {}};
      const Encoder encode = [&](double at) {
        return EncodeRuns(source, geometry, index, prepared.plan, prepared.part, reencode, stopped, at);
      };
      const CutInputs cut = FrameExactInputs(source, geometry, index, prepared);
      // Paced if it fits at all; else as before, never re-encoding more for the pace.
      if (PaceByFullness(prepared, cut, encode, fullness) || PlaceUnpaced(prepared, cut)) return prepared;
      plan = WiderRuns(index, plan, Misfit::Head);
    }
  } catch (const EncodingStopped&) {
    return std::nullopt;
  }
}

FillLayout PlaceRuns(const PreparedCut& prepared, CutInputs& cut) {
  const CopyPart& part = prepared.part;
  FillLayout layout;
  if (!prepared.runs.head.bytes.empty()) {
    cut.copy_from_at_most = prepared.head_room.from;
    cut.lookback_pack = std::min(cut.lookback_pack, prepared.head_room.from);
    layout.head_before = prepared.head_room.video_start_packet;
    layout.head_takes = prepared.head_room.takes;
    layout.relaid = prepared.head_room.relaid;
  }
  if (const std::optional<WholeRoom>& whole = prepared.whole_room) {
    cut.copy_from_at_most = whole->from;
    cut.lookback_pack = std::min(cut.lookback_pack, whole->from);
    cut.copy_to_at_least = whole->end;
    layout.tail_from = std::numeric_limits<std::int64_t>::min();
    layout.tail_takes = whole->takes;
  } else if (!prepared.runs.tail.bytes.empty()) {
    const std::int64_t free_from = part.copies_video ? cut.video_end.value_or(cut.video_start) : cut.video_start;
    const RoomAfter room = RoomAfterVideo(cut, LogicalOffsetOf(cut.geometry, TailSearchFrom(part, cut.index)),
                                          free_from, static_cast<std::int64_t>(prepared.runs.tail.bytes.size()));
    cut.copy_to_at_least = room.end;
    // With nothing copied, the run takes any padding from the copy's start on.
    layout.tail_from = part.copies_video ? room.video_end_packet : std::numeric_limits<std::int64_t>::min();
  }
  layout.buffer_field = VideoBufferField(cut, LogicalOffsetOf(cut.geometry, part.plan.first_pack));
  layout.video_stream_code = cut.index.video_stream_code;
  layout.raw_sectors = cut.geometry.raw_sectors;
  return layout;
}

RunFiller MakeRunFiller(PreparedCut& prepared, FillLayout layout, const CutInputs& cut, const Survey& survey) {
  const CopyPart& part = prepared.part;
  EncodedRuns& runs = prepared.runs;
  layout.mpeg2 = survey.mpeg2_packs;
  const RunTimes times{survey.video_start_time, part.plan.first_picture, cut.picture_ticks};
  FirstCopiedPatch patch = std::move(runs.first_copied);
  if (runs.moves_first_copied && part.copies_video) {
    if (const std::optional<std::uint64_t> shown = times.Shown(part.plan.first_picture)) {
      patch.dts = *shown - static_cast<std::uint64_t>(std::llround(cut.picture_ticks));
    }
  }
  return RunFiller(std::move(layout), std::move(runs.head), std::move(runs.tail), times, std::move(patch));
}

std::string RunsText(const FrameExactPlan& plan) {
  std::string encoded;
  for (const std::optional<PictureRun>& run : {plan.head, plan.tail}) {
    if (run) encoded += (encoded.empty() ? "" : " and ") + RunText(*run);
  }
  return "re-encoded " + (encoded.empty() ? std::string("nothing") : encoded) + ", copied " +
         (plan.copy ? RunText(*plan.copy) : std::string("nothing"));
}

void WriteOwnPacks(const RunFiller& filler, const Survey& survey, std::uint8_t video_code, PackSink& output,
                   CopiedPackHook* after) {
  std::span<const std::uint8_t> left = filler.TailLeft();
  std::vector<std::uint8_t> header = filler.LastPackHeader();
  const std::optional<PackHeader> parsed = ParsePackHeader(header);
  if (left.empty() || !parsed) return;
  const auto size = static_cast<std::size_t>(std::max<std::int64_t>(survey.first_pack_size, 2048));
  PacketFields fields;
  fields.mpeg2 = survey.mpeg2_packs;
  const std::size_t room = size - header.size() - kPacketHeaderSize - PacketFieldsSize(fields);
  const std::int64_t step = PackTicks(static_cast<std::int64_t>(size), PackMuxRate(header, *parsed));
  std::uint64_t clock = parsed->scr;
  while (!left.empty() && !output.Failed()) {
    clock += static_cast<std::uint64_t>(step);
    SetPackClockReference(header, *parsed, clock);
    const std::span<const std::uint8_t> piece = left.first(std::min(room, left.size()));
    std::vector<std::uint8_t> pack = VideoBytesPack(header, {}, video_code, survey.mpeg2_packs, piece, size);
    if (after != nullptr) after->Rewrite(pack, true, 0);
    output.Write(pack);
    left = left.subspan(piece.size());
  }
}

}  // namespace splicery
