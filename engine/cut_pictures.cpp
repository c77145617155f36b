/*
 * Maps a cut's frame numbers to entries of the picture index. The first two functions go through
 * byte positions: they work out where the cut starts or stops in the file, then look for the
 * picture there. ExactCutEndsOf takes picture numbers instead and leaves the choice to
 * PlanExactCut.
 */
#include "cut_pictures.h"

#include <algorithm>
#include <variant>

#include "bytes/engine_host.h"
#include "bytes/quiet_host.h"
#include "exact/exact_cut_plan.h"
#include "faithful/cut_positions.h"
#include "faithful/source_layout.h"
#include "faithful/target_writer.h"

namespace splicery {

std::optional<std::uint32_t> FirstPictureOfCut(const ByteSource& source, const SourceFacts& facts,
                                               const PictureIndex& index, std::int32_t start_frame) {
  // A cut from frame 0 starts at the first pack, without a search.
  std::int64_t cut_start = facts.FirstPackPos - LayoutOf(facts).sector_lead;
  if (start_frame != 0) {
    QuietHost host;
    cut_start = FindCutStart(source, facts, start_frame, host);
  }
  return IntraPictureAtCutStart(index, cut_start);
}

std::optional<std::uint32_t> LastPictureOfCut(const SourceFacts& facts, const PictureIndex& index,
                                              std::int32_t end_frame) {
  const std::int64_t end = EndPosition(facts, LayoutOf(facts), end_frame);
  // The last picture header before the end starts a picture the cut may
  // take only in part, unless the cut runs to the end of the source.
  std::optional<std::int64_t> last_started;
  // The entries need not be in file order, so the whole index is searched for the highest offset
  // before the end.
  for (const PictureEntry& picture : index.pictures) {
    if (picture.PictureOffset() < end && (!last_started || picture.PictureOffset() > *last_started)) {
      last_started = picture.PictureOffset();
    }
  }
  if (!last_started) return std::nullopt;
  const bool to_the_end = end >= facts.SourceSize;
  std::optional<std::uint32_t> last;
  // The highest index that qualifies wins, not the highest offset. With offsets 100, 300, 200 and
  // 600 and an end of 500 inside the source, the picture at 300 is left out and the answer is
  // entry 2, at 200.
  for (std::uint32_t n = 0; n < index.pictures.size(); ++n) {
    const std::int64_t offset = index.pictures[n].PictureOffset();
    if (offset < *last_started || (to_the_end && offset == *last_started)) last = n;
  }
  return last;
}

ExactCutEnds ExactCutEndsOf(const PictureIndex& index, std::int32_t start, std::int32_t end) {
  // These checks come before the unsigned arithmetic below, where an empty index or a negative
  // number would wrap to a huge value.
  if (index.pictures.empty() || start < 0 || end < start) return {};
  const auto last_number = static_cast<std::uint32_t>(index.pictures.size() - 1);
  if (static_cast<std::uint32_t>(start) > last_number) return {};
  const std::variant<ExactCutPlan, ExactCutRefusal> planned =
      PlanExactCut(index, static_cast<std::uint32_t>(start), std::min(static_cast<std::uint32_t>(end), last_number));
  // Null when the plan is a refusal, which leaves both ends empty.
  const auto* plan = std::get_if<ExactCutPlan>(&planned);
  if (!plan) return {};
  return {plan->first_picture, plan->last_picture};
}

}  // namespace splicery
