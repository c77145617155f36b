/*
 * Checks how an output file name is filled in from a template, how the chapters file is named
 * after it, and which templates are refused beforehand.
 */
#include "rip/output_name.h"

#include <gtest/gtest.h>

namespace splicery {
namespace {

TEST(RipOutputNameTest, FillsTheTemplatesFields) {
  struct Case {
    const char* name_template;
    const char* label;
    int track;
    const char* expected;
  };
  // An empty label falls back to the image name, a slash in a label becomes an underscore, and an
  // unknown field such as {x} stays as written.
  const Case cases[] = {
      {kDefaultRipNameTemplate, "MY_DISC", 2, "movie-track02.mpg"},
      {"{label}-{NN}.mpg", "MY_DISC", 12, "MY_DISC-12.mpg"},
      {"{label}-{NN}.mpg", "", 3, "movie-03.mpg"},
      {"{label} {label}/{NN}", "A/B", 4, "A_B A_B/04"},
      {"{NN}{image}{x}.mpg", "L", 5, "05movie{x}.mpg"},
      {"{label}-{NN}.mpg", "..", 2, "_-02.mpg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RipOutputName(c.name_template, "movie", c.label, c.track), c.expected) << c.name_template;
  }
  // The last extension alone is replaced, and a leading dot does not count as one.
  EXPECT_EQ(ChaptersNameOf("movie-track02.mpg"), "movie-track02.chapters.txt");
  EXPECT_EQ(ChaptersNameOf("a.b.mpg"), "a.b.chapters.txt");
  EXPECT_EQ(ChaptersNameOf("noextension"), "noextension.chapters.txt");
  EXPECT_EQ(ChaptersNameOf(".hidden"), ".hidden.chapters.txt");
}

TEST(RipOutputNameTest, RefusesTemplatesThatCannotNameEachTrack) {
  EXPECT_FALSE(RipNameTemplateFault(kDefaultRipNameTemplate));
  EXPECT_FALSE(RipNameTemplateFault("{label}-{image}-{NN}"));
  // In order: empty, no track number, a folder separator, an unknown field, an unclosed brace, an
  // empty field.
  const char* refused[] = {"", "{image}.mpg", "dir/{NN}.mpg", "{NN}-{disc}.mpg", "{NN}-{image.mpg", "{NN}{}"};
  for (const char* name_template : refused) EXPECT_TRUE(RipNameTemplateFault(name_template)) << name_template;
}

}  // namespace
}  // namespace splicery
