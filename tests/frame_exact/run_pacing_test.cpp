// The pace of a frame-exact run: the packets that take it keep the video
// buffer within its bound and bring each picture whole by its decoding
// time; the copy's first video that would find the buffer full is laid
// again after the run; what cannot fit says by how much.
#include "frame_exact/run_pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace splicery {
namespace run_pacing_test {
namespace {

constexpr std::int64_t kBound = 10000;
constexpr std::int64_t kRoom = 2000;
constexpr double kStep = 1000;  // ticks between slots

// `count` packets of padding from `tick` on, one every kStep ticks.
std::vector<RunSlot> Padding(double tick, int count) {
  std::vector<RunSlot> slots;
  for (int k = 0; k < count; ++k) {
    const double at = tick + k * kStep;
    const auto place = static_cast<std::int64_t>(at);
    slots.push_back({place, place, kRoom + 18, kRoom, at, at + kStep / 2, 0, 0});
  }
  return slots;
}

// Packets of the copy's video, each carrying kRoom bytes of it, after `before` of them.
std::vector<RunSlot> Kept(double tick, int count, int before = 0) {
  std::vector<RunSlot> slots = Padding(tick, count);
  for (int k = 0; k < count; ++k) {
    slots[static_cast<std::size_t>(k)].kept_from = (before + k) * kRoom;
    slots[static_cast<std::size_t>(k)].kept_to = (before + k + 1) * kRoom;
  }
  return slots;
}

// A run of pictures of `sizes` bytes decoded from `first_decode` on, a
// picture period apart, then the copy's pictures of `kept` bytes.
RunSchedule Schedule(const std::vector<std::int64_t>& sizes, double first_decode,
                     const std::vector<std::int64_t>& kept = {}) {
  RunSchedule schedule;
  schedule.bound = kBound;
  std::vector<std::int64_t> pictures = sizes;
  pictures.insert(pictures.end(), kept.begin(), kept.end());
  std::int64_t at = 0;
  for (std::size_t k = 0; k < pictures.size(); ++k) {
    if (k == sizes.size()) schedule.run_size = at;
    schedule.starts.push_back(at);
    schedule.decodes.push_back(first_decode + 3000.0 * static_cast<double>(k));
    at += pictures[k];
  }
  if (kept.empty()) schedule.run_size = at;
  schedule.end = at;
  return schedule;
}

struct Case {
  const char* name;
  RunSchedule schedule;
  std::vector<RunSlot> before;
  std::vector<RunSlot> window;
  bool relay;
  bool placed;
  std::int64_t relaid;  // when placed
  std::int64_t excess;  // when not
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::vector<RunSlot> Joined(std::vector<RunSlot> first, const std::vector<RunSlot>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

const Case kCases[] = {
    // 14000 bytes against a bound of 10000: what the buffer cannot hold
    // before the first picture is decoded comes after it.
    {"RunLargerThanTheBufferIsSpread", Schedule({8000, 3000, 3000}, 20000), Padding(0, 25), {}, false, true, 0, 0},
    // Only two packets before the first decoding time: 4000 of its 8000 bytes.
    {"PictureThatCannotComeInTime", Schedule({8000}, 2000), Padding(0, 2), {}, false, false, 0, 4000},
    // 6000 bytes of run wait while 6000 of the copy's come: 2000 too many.
    {"CopyThatFindsTheBufferFull", Schedule({6000}, 20000, {6000}), Padding(0, 3), Kept(10000, 3), false, false, 0,
     2000},
    // The same, with padding after the copy's first packets: they come
    // again after the run, once it has been decoded.
    {"CopyLaidAgainAfterTheRun", Schedule({6000}, 20000, {6000, 6000}), Padding(0, 3),
     Joined(Joined(Kept(10000, 3), Padding(13000, 8)), Kept(21000, 3, 3)), true, true, 6000, 0},
};

class PaceRunTest : public ::testing::TestWithParam<Case> {};

TEST_P(PaceRunTest, KeepsTheBufferAndTheDecodingTimes) {
  const Case& c = GetParam();
  const Paced paced = PaceRun(c.schedule, c.before, c.window, c.relay);
  ASSERT_EQ(paced.placement.has_value(), c.placed) << "excess " << paced.excess;
  if (!c.placed) {
    EXPECT_EQ(paced.excess, c.excess);
    return;
  }
  const RunPlacement& placement = *paced.placement;
  EXPECT_EQ(placement.relaid, c.relaid);
  // Follow the buffer as the packets taken fill it, by the slots' times.
  std::vector<RunSlot> slots = Joined(c.before, c.window);
  std::int64_t placed = 0;
  std::size_t picture = 0;
  for (const SlotTake& take : placement.takes) {
    const auto slot =
        std::find_if(slots.begin(), slots.end(), [&](const RunSlot& s) { return s.packet == take.packet; });
    ASSERT_NE(slot, slots.end());
    EXPECT_LE(take.bytes, slot->room);
    placed += take.bytes;
    EXPECT_LE(placed - c.schedule.DecodedBy(slot->tick), kBound) << "at tick " << slot->tick;
    for (; picture < c.schedule.starts.size() && c.schedule.EndOf(picture) <= placed; ++picture) {
      EXPECT_LE(slot->end_tick, c.schedule.decodes[picture]) << "picture " << picture;
    }
  }
  EXPECT_EQ(placed, c.schedule.run_size + placement.relaid);
  // Every packet of the copy's video before it goes on as the source has it is laid again.
  for (const RunSlot& slot : c.window) {
    if (!slot.Kept() || (placement.resumes && slot.packet >= *placement.resumes)) continue;
    EXPECT_TRUE(std::any_of(placement.takes.begin(), placement.takes.end(),
                            [&](const SlotTake& take) { return take.packet == slot.packet; }))
        << "packet at " << slot.packet;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PaceRunTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace run_pacing_test
}  // namespace splicery
