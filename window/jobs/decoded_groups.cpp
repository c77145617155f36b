/*
 * Serves single pictures or whole groups from a short list of decoded groups, decoding only what
 * is not kept. Picture finds the group with GroupOf and takes its images from Group, which moves
 * each group it returns to the front.
 */
#include "jobs/decoded_groups.h"

#include <algorithm>

#include "util/rgb_image.h"

QImage DecodedGroups::Picture(std::uint32_t number) {
  const std::optional<std::size_t> gop = GroupOf(number);
  if (!gop) return {};
  const std::vector<QImage> pictures = Group(*gop);
  // In a group whose first picture is 30, number 34 is place 4.
  const std::uint32_t place = number - index_.gops[*gop].first_picture;
  return place < pictures.size() ? pictures[place] : QImage();
}

std::vector<QImage> DecodedGroups::Group(std::size_t gop) {
  if (gop >= index_.gops.size()) return {};
  const auto kept = std::find_if(kept_.begin(), kept_.end(), [gop](const auto& group) { return group.first == gop; });
  if (kept != kept_.end()) {
    // Relinks the node without copying its images.
    kept_.splice(kept_.begin(), kept_, kept);
    return kept_.front().second;
  }
  std::vector<QImage> images;
  for (const splicery::RgbPicture& picture : decoder_.Decode(gop)) images.push_back(ImageOf(picture));
  kept_.emplace_front(gop, images);
  // A fifth group pushes out the one unused longest.
  if (kept_.size() > kKeptGroups) kept_.pop_back();
  return images;
}

bool DecodedGroups::Holds(std::size_t gop) const {
  return std::any_of(kept_.begin(), kept_.end(), [gop](const auto& group) { return group.first == gop; });
}

std::optional<std::size_t> DecodedGroups::GroupOf(std::uint32_t number) const {
  const splicery::GopEntry* gop = index_.GopOf(number);
  if (gop == nullptr) return std::nullopt;
  return static_cast<std::size_t>(gop - index_.gops.data());
}
