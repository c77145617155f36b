// A test that makes an exact cut of real material with splicery-cli and
// checks the cut by decoding it: the decoders say nothing, the pictures are
// the source's own from the I picture the cut starts with through the last
// one asked for, and the audio spans those pictures.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "external_tools.h"

namespace splicery::corpus {

// A range of display picture numbers, from the source's picture count and
// its picture types in display order (one letter each: I, P, B); an end of
// -1 asks for none (the cut runs to the last picture).
struct PictureRange {
  const char* name;
  std::function<std::pair<int, int>(int pictures, const std::string& types)> frames;
};

// The last picture a cut to `last` shows, of a source with these picture
// types: after a last B picture, the anchor it refers forward to.
int LastShownPicture(const std::string& types, int last);

// From the middle to the first of two B pictures in a row some pictures on,
// whose anchor a decoder shows after the B picture between; to the middle's
// twentieth picture where there are none.
std::pair<int, int> MiddleToFirstOfTwoBPictures(int pictures, const std::string& types);

void PrintTo(const PictureRange& range, std::ostream* out);

class ExactCutTest : public ::testing::Test {
 protected:
  void TearDown() override;

  // Cuts a private copy of `source` as the range asks, into cut.mpg beside it.
  void Cut(const std::filesystem::path& source, const PictureRange& range);
  // The same from `start` through `end` (-1: the last picture). Fails when the
  // cut is refused or its log does not name the I picture at or before `start`.
  void CutPictures(const std::filesystem::path& source, int start, int end);

  // The cut ends with an end code and decodes without a message, video or audio.
  void ExpectDecodesCleanly() const;
  // The cut's pictures are the source's from the I picture through the end,
  // and after a last B picture those through the anchor it refers forward to.
  void ExpectTheSourcesPictures() const;
  // The pictures' decoding times rise by one picture's time each.
  void ExpectDecodingTimesRise() const;
  // The audio starts within a frame of the first picture shown and ends within
  // a frame of the end of the last one.
  void ExpectAudioSpansThePictures() const;
  // Where the source keeps to its clock (splicery-cli verify), so does the cut.
  void ExpectConformantWhereTheSourceIs() const;
  // The cut carries every system header the source has (a Video CD stream's
  // for its audio as well as its video), and the clock model reads the audio
  // buffer's size from them as it does in the source.
  void ExpectTheSourcesSystemHeaders() const;

  std::filesystem::path source_;       // the material the cut is compared with
  std::filesystem::path target_;       // the cut
  std::vector<std::string> original_;  // the source's picture checksums, display order
  int intra_ = 0;                      // the I picture the cut must start with
  int end_ = 0;                        // the last picture asked for
  CommandResult run_;                  // what splicery-cli printed
  std::string trace_;                  // the cut, for failure messages
};

}  // namespace splicery::corpus
