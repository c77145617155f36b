// A Video CD image's MPEG track read in place as the DAT file a copy from the
// mounted disc gives: a RIFF/CDXA header, then the raw sectors of the track's
// MPEGAV file.
#pragma once

#include <string>
#include <variant>

#include "bytes/byte_source.h"
#include "disc/cd_sector.h"
#include "disc/disc_image.h"

namespace splicery {

class DiscTrackSource : public ByteSource {
 public:
  // The source, or why there is none: no such track, no MPEGAV file on it, or
  // sectors the libraries cannot read.
  static std::variant<DiscTrackSource, std::string> Open(const DiscImage& image, int track_number);

  std::int64_t Size() const override { return kRiffCdxaHeaderSize + sectors_ * kRawSectorSize; }
  std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into) const override;

 private:
  DiscTrackSource(const DiscImage& image, const DiscTrack& track);

  DiscImage image_;
  std::int64_t first_sector_;
  std::int64_t sectors_;
  RiffCdxaHeader header_;
};

}  // namespace splicery
