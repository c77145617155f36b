// Sources as the command line names them: PATH or IMAGE#N, and the names
// that can be refused before anything is opened.
#include "join/source_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace splicery {
namespace {

// The source expected has no track when the whole text is to be taken as a path.
struct SourceTextCase {
  const char* name;
  const char* text;
  SourceChoice source;
};

class SourceOfTextTest : public ::testing::TestWithParam<SourceTextCase> {};

TEST_P(SourceOfTextTest, ReadsTheTrackFromTheEnd) { EXPECT_EQ(SourceOfText(GetParam().text), GetParam().source); }

// What a track number too large for an int is expected to become.
constexpr int kLargestInt = std::numeric_limits<int>::max();

// A track is read only when digits run from the last hash to the end of the text: a#1#2 is track 2
// of a#1, but disc#2.cue is a plain path. A number too large becomes the largest int instead of
// wrapping to a small one that could pass for a real track. #3 is read with an empty path;
// refusing that is left to SourceFault.
INSTANTIATE_TEST_SUITE_P(
    SourceText, SourceOfTextTest,
    ::testing::Values(SourceTextCase{"File", "/v/a.mpg", {"/v/a.mpg", {}}},
                      SourceTextCase{"Track", "/v/disc.cue#2", {"/v/disc.cue", 2}},
                      SourceTextCase{"LeadingZero", "disc.cue#02", {"disc.cue", 2}},
                      SourceTextCase{"HashWithoutDigits", "take#.mpg", {"take#.mpg", {}}},
                      SourceTextCase{"HashAtTheEnd", "disc.cue#", {"disc.cue#", {}}},
                      SourceTextCase{"DigitsThenMore", "disc#2.cue", {"disc#2.cue", {}}},
                      SourceTextCase{"OnlyTheLastHash", "a#1#2", {"a#1", 2}}, SourceTextCase{"NoImage", "#3", {"", 3}},
                      SourceTextCase{"TooLargeForAnInt", "d.cue#99999999999", {"d.cue", kLargestInt}}),
    [](const auto& info) { return info.param.name; });

// The path a b#c.mpg has a hash but no digits after it, so it must come back whole and without a
// track.
TEST(SourceText, WritesWhatSourceOfTextReads) {
  for (const SourceChoice& source : {SourceChoice{"/v/a.mpg", {}}, SourceChoice{"/v/disc.cue", 2},
                                     SourceChoice{"a b#c.mpg", {}}, SourceChoice{"disc.cue", 99}}) {
    EXPECT_EQ(SourceOfText(SourceText(source)), source) << SourceText(source);
  }
}

struct SourceFaultCase {
  const char* name;
  SourceChoice source;
  const char* fault;  // null: none
};

class SourceFaultTest : public ::testing::TestWithParam<SourceFaultCase> {};

TEST_P(SourceFaultTest, RefusesOnlyWhatNamesNothing) {
  const std::optional<std::string> fault = SourceFault(GetParam().source);
  // Null needs a branch of its own, because a std::string must not be built from a null pointer.
  if (GetParam().fault == nullptr) {
    // The message is evaluated only when the check fails, which is when there is a fault to
    // dereference.
    EXPECT_FALSE(fault) << *fault;
  } else {
    // Comparing optionals makes a missing fault a plain failure, with nothing dereferenced.
    EXPECT_EQ(fault, std::optional<std::string>(GetParam().fault));
  }
}

// Tracks 1 and 99 are the outermost accepted, 0 and 100 the nearest refused. An empty path is
// refused with or without a track, but the two get different messages.
INSTANTIATE_TEST_SUITE_P(
    SourceText, SourceFaultTest,
    ::testing::Values(
        SourceFaultCase{"File", {"a.mpg", {}}, nullptr}, SourceFaultCase{"FirstTrack", {"d.cue", 1}, nullptr},
        SourceFaultCase{"LastTrack", {"d.cue", 99}, nullptr}, SourceFaultCase{"NoPath", {"", {}}, "names no file"},
        SourceFaultCase{"TrackWithoutImage", {"", 2}, "names a track but no disc image"},
        SourceFaultCase{"TrackZero", {"d.cue", 0}, "names a track no disc has: tracks are 1 to 99"},
        SourceFaultCase{"TrackPastTheLast", {"d.cue", 100}, "names a track no disc has: tracks are 1 to 99"},
        SourceFaultCase{"NegativeTrack", {"d.cue", -1}, "names a track no disc has: tracks are 1 to 99"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace splicery
