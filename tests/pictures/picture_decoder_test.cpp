// Pictures the decoder cannot give are refused with a reason.
#include "pictures/picture_decoder.h"

#include <gtest/gtest.h>

#include "index_fixture.h"

// A namespace of its own, so that the fixtures it uses by their short names
// stay its own where suites compile together.
namespace splicery::picture_decoder_test {
namespace {

using namespace fixture;

TEST(PictureDecoder, RefusesPicturesItCannotDecode) {
  const Bytes f = Filler(20, 0x33);
  // An open first group coded I2 B0 B1 P3; a second group with no sequence header before it.
  const Bytes stream = fixture::PackHeader() + Mpeg1VideoPacket(SequenceHeader() + GopHeader(false, false) +
                                                                PictureHeaderAt(2, PictureType::Intra) + f +
                                                                PictureHeaderAt(0, PictureType::Bidirectional) + f +
                                                                PictureHeaderAt(1, PictureType::Bidirectional) + f);
  const Bytes headless =
      fixture::PackHeader() + Mpeg1VideoPacket(GopHeader(true, false) + PictureHeaderAt(0, PictureType::Intra) + f);

  const OpenFixture source(stream, false);
  const PictureIndex index = source.Index();
  ASSERT_EQ(TypeLetters(index), "BBI");
  EXPECT_NE(DecodePicture(source.Source(), source.Geometry(), index, 0).error.find("before the stream's start"),
            std::string::npos);
  EXPECT_NE(DecodePicture(source.Source(), source.Geometry(), index, 3).error.find("no picture 3"), std::string::npos);

  const OpenFixture without_sequence(headless, false);
  EXPECT_NE(DecodePicture(without_sequence.Source(), without_sequence.Geometry(), without_sequence.Index(), 0)
                .error.find("no sequence header"),
            std::string::npos);
}

TEST(PictureDecoder, DamagedPictureDataGivesAnErrorOrAPicture) {
  // Slices of filler bytes: the decoder conceals or refuses, and the call returns either way.
  const Bytes stream = fixture::PackHeader() +
                       Mpeg1VideoPacket(SequenceHeader() + GopHeader(true, false) +
                                        PictureHeaderAt(0, PictureType::Intra) + StartCode(0x01) + Filler(300, 0x5A));
  const OpenFixture source(stream, false);
  const PictureIndex index = source.Index();
  ASSERT_EQ(index.pictures.size(), 1u);
  const RgbPicture picture = DecodePicture(source.Source(), source.Geometry(), index, 0);
  if (picture.error.empty()) {
    EXPECT_EQ(picture.rgb.size(), static_cast<std::size_t>(picture.width * picture.height * 3));
  }
}

}  // namespace
}  // namespace splicery::picture_decoder_test
