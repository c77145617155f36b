/*
 * Works out which stretch of the source's video a frame-exact cut copies unchanged and which bytes
 * inside it are left out. CopyPartOf builds that plan and notes its second and last copied
 * pictures by file offset. HeadRoomStart then takes the part and walks back through earlier groups
 * of pictures until one leaves enough room before the video.
 */
#include "frame_exact/copy_part.h"

#include <algorithm>
#include <limits>

#include "bytes/quiet_host.h"
#include "exact/exact_cut.h"
#include "frame_exact/video_room.h"
#include "join/join_part.h"

namespace splicery {

namespace {

// Room is looked for this many groups of pictures back at most.
constexpr std::ptrdiff_t kMaxGroupsBack = 32;

// Both ranges are half-open: a picture at video_end or at skip->second lies outside them.
bool Copied(const CopyPart& part, std::int64_t offset) {
  const std::int64_t end = part.plan.video_end.value_or(std::numeric_limits<std::int64_t>::max());
  const bool skipped = part.skip && offset >= part.skip->first && offset < part.skip->second;
  return offset >= part.plan.video_start && offset < end && !skipped;
}

// Index order need not be file order, so offsets decide. For offsets 100, 400, 200, 300 from
// first_picture on, last_copied is the picture at 400 and second_copied the one at 200.
void FindCopiedPictures(const PictureIndex& index, CopyPart& part) {
  const std::int64_t first = index.pictures[part.plan.first_picture].PictureOffset();
  std::int64_t last = first;
  std::int64_t second = std::numeric_limits<std::int64_t>::max();
  part.last_copied = part.plan.first_picture;
  for (std::uint32_t n = part.plan.first_picture; n <= part.plan.last_picture; ++n) {
    const std::int64_t offset = index.pictures[n].PictureOffset();
    if (!Copied(part, offset)) continue;
    if (offset > last) last = offset, part.last_copied = n;
    if (offset > first && offset < second) second = offset, part.second_copied = n;
  }
}

}  // namespace

CopyPart CopyPartOf(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                    const FrameExactPlan& plan) {
  QuietHost quiet;
  CopyPart part;
  if (!plan.copy) {
    part.plan = PlanForPictures(index, plan.start, plan.end, quiet);
    // The skip spans the plan's whole video range, so Copied() would refuse every picture in it.
    part.skip = {part.plan.video_start, part.plan.video_end.value_or(geometry.size)};
    part.plan.gop_header_in_lead_in = false;
    part.plan.needs_broken_link = false;
    return part;
  }
  const JoinPart copy = PlanJoinPart({}, source, geometry, index, plan.copy->first, plan.copy->last, quiet);
  part.plan = copy.plan;
  part.copies_video = true;
  part.skip = copy.leading_pictures;
  // The B pictures shown before the I picture are encoded again, not referred across.
  if (part.skip) part.plan.needs_broken_link = false;
  // With a head in front of the copy, the group header is asked for through needs_gop_header
  // instead of the lead-in.
  if (plan.head && part.plan.gop_header_in_lead_in) {
    part.plan.gop_header_in_lead_in = false;
    part.needs_gop_header = true;
  }
  FindCopiedPictures(index, part);
  return part;
}

std::vector<std::int64_t> GroupPacksBefore(const CutInputs& cut, const CopyPart& part) {
  std::vector<std::int64_t> packs;
  const GopEntry* gop = cut.index.GopOf(part.plan.first_picture);
  if (gop == nullptr) return packs;
  // Nearest group first, without the one holding first_picture; the list is empty if that is the
  // index's first group.
  for (const GopEntry* g = gop; g != cut.index.gops.data() && gop - g < kMaxGroupsBack;) {
    --g;
    packs.push_back(LogicalOffsetOf(cut.geometry, g->pack_offset));
  }
  return packs;
}

std::optional<HeadRoom> HeadRoomStart(const CutInputs& cut, const CopyPart& part, std::size_t wanted) {
  // The first group with enough room wins, which keeps the step back as short as possible.
  for (const std::int64_t from : GroupPacksBefore(cut, part)) {
    const RoomBefore room = RoomBeforeVideo(cut, from);
    if (room.room >= static_cast<std::int64_t>(wanted)) return HeadRoom{from, room.video_start_packet, {}, 0};
  }
  return std::nullopt;
}

}  // namespace splicery
