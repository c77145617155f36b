/*
 * Plans one segment of a join from the exact cut's plan and the picture index. PlanJoinPart first
 * ends the video at a sequence end code inside the cut, then works out the last picture shown, the
 * leading pictures to leave out and the count of pictures shown, all of which depend on that end.
 * Pictures are numbered as they are shown but lie in the file in another order, so the helpers
 * compare numbers with offsets.
 */
#include "join/join_part.h"

#include <algorithm>
#include <limits>

#include "exact/exact_cut.h"

namespace splicery {

namespace {

// The first sequence end code after the kept video's start.
std::optional<std::int64_t> SequenceEndAfter(const PictureIndex& index, std::int64_t video_start) {
  // The search needs the offsets in ascending order, and passes over a code that lies exactly at
  // the start.
  const auto found = std::upper_bound(index.sequence_ends.begin(), index.sequence_ends.end(), video_start);
  if (found == index.sequence_ends.end()) return std::nullopt;
  return *found;
}

std::uint32_t ShownPictures(const PictureIndex& index, const ExactCutPlan& plan, std::uint32_t last_shown) {
  std::uint32_t shown = 0;
  for (std::uint32_t n = plan.first_picture; n <= last_shown; ++n) {
    const std::int64_t offset = index.pictures[n].PictureOffset();
    // Pictures up to last_picture count wherever they lie; later ones count only if their data
    // comes before the video's end. With last_picture 20, last_shown 22 and only picture 21 stored
    // past the end, 22 counts and 21 does not.
    if (n <= plan.last_picture || (!plan.video_end || offset < *plan.video_end)) ++shown;
  }
  return shown;
}

// The bytes of the pictures of the I picture's group shown before it, when
// they lie together: from the first of them to the next picture or header.
std::optional<std::pair<std::int64_t, std::int64_t>> LeadingPictures(const PictureIndex& index,
                                                                     const ExactCutPlan& plan) {
  const GopEntry* gop = index.GopOf(plan.first_picture);
  if (gop == nullptr) return std::nullopt;
  const std::int64_t intra = index.pictures[plan.first_picture].PictureOffset();
  std::int64_t begin = std::numeric_limits<std::int64_t>::max();
  std::int64_t last = intra;
  for (std::uint32_t n = gop->first_picture; n < plan.first_picture; ++n) {
    const std::int64_t offset = index.pictures[n].PictureOffset();
    if (offset > intra) begin = std::min(begin, offset), last = std::max(last, offset);
  }
  if (last == intra) return std::nullopt;
  std::int64_t end = plan.video_end.value_or(std::numeric_limits<std::int64_t>::max());
  for (std::uint32_t n = gop->first_picture; n < gop->first_picture + gop->picture_count; ++n) {
    const std::int64_t offset = index.pictures[n].PictureOffset();
    if (offset > last) end = std::min(end, offset);
    // A picture shown from the I picture on that lies among them.
    if (n >= plan.first_picture && offset > begin && offset < last) return std::nullopt;
  }
  // The group's position is taken from its address, so gop has to point into index.gops.
  const std::size_t next_gop = static_cast<std::size_t>(gop - index.gops.data()) + 1;
  if (next_gop < index.gops.size()) end = std::min(end, index.gops[next_gop].offset);
  for (const SequenceHeaderEntry& header : index.sequence_headers) {
    if (header.offset > last) end = std::min(end, header.offset);
  }
  for (const std::int64_t sequence_end : index.sequence_ends) {
    if (sequence_end > last) end = std::min(end, sequence_end);
  }
  if (end == std::numeric_limits<std::int64_t>::max()) return std::nullopt;
  return std::make_pair(begin, end);
}

}  // namespace

std::optional<PictureRate> JoinPart::Rate() const {
  return PictureRateOfCode(index->sequence_headers[plan.sequence_header].rate_code);
}

JoinPart PlanJoinPart(std::string name, const ByteSource& source, const StreamGeometry& geometry,
                      const PictureIndex& index, std::uint32_t first, std::optional<std::uint32_t> last,
                      EngineHost& host) {
  // The part keeps pointers to the source and the index, so both have to outlive it.
  JoinPart part{std::move(name), &source, geometry, &index, PlanForPictures(index, first, last, host), 0};
  const std::optional<std::int64_t> sequence_end = SequenceEndAfter(index, part.plan.video_start);
  // The nearer end wins: with a planned end of 80000 and a code at 60000, the video stops at
  // 60000.
  if (sequence_end && (!part.plan.video_end || *sequence_end < *part.plan.video_end)) {
    part.plan.video_end = sequence_end;
  }
  part.last_shown = LastPictureShown(index, part.plan.last_picture, part.plan.video_start, part.plan.video_end);
  part.leading_pictures = LeadingPictures(index, part.plan);
  part.shown_pictures = ShownPictures(index, part.plan, part.last_shown);
  part.first_asked = first;
  // WritePart takes plan.first_picture less first_shown as the pictures shown before the copied
  // ones, which is 0 as set here.
  part.first_shown = part.plan.first_picture;
  return part;
}

}  // namespace splicery
