#include "exact/exact_cut_plan.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace splicery {

namespace {

// The first start code after `offset` that begins a picture, a GOP or a sequence header.
std::optional<std::int64_t> NextVideoUnitAfter(const PictureIndex& index, std::int64_t offset) {
  std::int64_t next = std::numeric_limits<std::int64_t>::max();
  for (const PictureEntry& picture : index.pictures) {
    if (picture.PictureOffset() > offset) next = std::min(next, picture.PictureOffset());
  }
  for (const GopEntry& gop : index.gops) {
    if (gop.offset > offset) next = std::min(next, gop.offset);
  }
  for (const SequenceHeaderEntry& header : index.sequence_headers) {
    if (header.offset > offset) next = std::min(next, header.offset);
  }
  if (next == std::numeric_limits<std::int64_t>::max()) return std::nullopt;
  return next;
}

// The largest of the file offsets of pictures `first` to `last`.
std::int64_t LastOffsetOf(const PictureIndex& index, std::uint32_t first, std::uint32_t last) {
  std::int64_t offset = index.pictures[first].PictureOffset();
  for (std::uint32_t n = first; n <= last; ++n) offset = std::max(offset, index.pictures[n].PictureOffset());
  return offset;
}

}  // namespace

std::variant<ExactCutPlan, ExactCutRefusal> PlanExactCut(const PictureIndex& index, std::uint32_t start,
                                                         std::uint32_t last) {
  std::optional<std::uint32_t> intra;
  for (std::uint32_t n = 0; n <= start && n < index.pictures.size(); ++n) {
    if (index.pictures[n].Type() == PictureCodingType::Intra) intra = n;
  }
  if (!intra) return ExactCutRefusal{"no I picture at or before picture " + std::to_string(start)};
  const GopEntry* gop = index.GopOf(*intra);
  if (gop == nullptr || gop->sequence_header == kNoSequenceHeader) {
    return ExactCutRefusal{"no sequence header before picture " + std::to_string(*intra)};
  }

  ExactCutPlan plan;
  plan.first_picture = *intra;
  plan.last_picture = last;
  plan.sequence_header = gop->sequence_header;
  const PictureEntry& first = index.pictures[*intra];
  std::int64_t first_coded = first.PictureOffset();
  bool leading_pictures = false;
  for (std::uint32_t n = gop->first_picture; n < gop->first_picture + gop->picture_count; ++n) {
    first_coded = std::min(first_coded, index.pictures[n].PictureOffset());
    leading_pictures = leading_pictures || (n < *intra && index.pictures[n].PictureOffset() > first.PictureOffset());
  }
  // An I picture that is not its group's first takes no GOP header along.
  if (first_coded == first.PictureOffset() && gop->offset != first.PictureOffset()) {
    plan.video_start = gop->offset;
    plan.first_pack = gop->pack_offset;
    plan.starts_with_gop_header = true;
    plan.needs_broken_link = !gop->closed && !gop->broken_link && leading_pictures;
  } else {
    plan.video_start = first.PictureOffset();
    plan.first_pack = first.CutStart();
    plan.gop_header_in_lead_in = true;
    plan.needs_broken_link = leading_pictures;
  }

  plan.lookback_pack = gop == index.gops.data() ? 0 : std::min(plan.first_pack, std::prev(gop)->pack_offset);

  // In coded order the cut ends after the last picture needed to show the
  // last one asked for. A last B picture needs the anchor after it, which a
  // decoder shows too: the B pictures between them stay as well, so that
  // what it shows runs on as the source does, up to a picture the file ends inside.
  const std::int64_t needed_for_last = LastOffsetOf(index, *intra, last);
  std::uint32_t shown = LastPictureShown(index, last, plan.video_start, needed_for_last);
  if (index.cut_short_picture && shown >= *index.cut_short_picture) {
    shown = std::max(last, *index.cut_short_picture - 1);
  }
  const std::int64_t last_needed = LastOffsetOf(index, *intra, shown);
  plan.video_end = NextVideoUnitAfter(index, last_needed);
  return plan;
}

std::uint32_t LastPictureShown(const PictureIndex& index, std::uint32_t last, std::int64_t video_start,
                               std::optional<std::int64_t> video_end) {
  const GopEntry* gop = index.GopOf(last);
  const std::size_t next_gop =
      gop == nullptr ? index.gops.size() : static_cast<std::size_t>(gop - index.gops.data()) + 1;
  const std::uint64_t scan_end = next_gop < index.gops.size() ? index.gops[next_gop].first_picture +
                                                                    std::uint64_t{index.gops[next_gop].picture_count}
                                                              : index.pictures.size();
  std::uint32_t shown = last;
  for (std::uint32_t n = last + 1; n < scan_end && n < index.pictures.size(); ++n) {
    const std::int64_t offset = index.pictures[n].PictureOffset();
    if (offset > video_start && (!video_end || offset < *video_end)) shown = n;
  }
  return shown;
}

}  // namespace splicery
