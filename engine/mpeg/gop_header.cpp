#include "mpeg/gop_header.h"

#include <algorithm>

#include "mpeg/stream_syntax.h"

namespace splicery {

std::array<std::uint8_t, kGopHeaderSize> GopHeaderBytes(std::uint32_t picture, int pictures_per_second,
                                                        bool broken_link) {
  const auto rate = static_cast<std::uint32_t>(std::max(pictures_per_second, 1));
  const std::uint32_t pictures = picture % rate;
  const std::uint32_t seconds = picture / rate % 60;
  const std::uint32_t minutes = picture / rate / 60 % 60;
  // The time code has five bits of hours: it wraps after a day.
  const std::uint32_t hours = picture / rate / 3600 % 24;
  // drop frame 0 | hours 5 | minutes 6 | marker 1 | seconds 6 | pictures 6 | closed 0 | broken link 1 | 5 zero bits
  const std::uint32_t fields = hours << 26 | minutes << 20 | 1u << 19 | seconds << 13 | pictures << 7 |
                               static_cast<std::uint32_t>(broken_link) << 5;
  return {0x00,
          0x00,
          0x01,
          kGroupOfPicturesCode,
          static_cast<std::uint8_t>(fields >> 24),
          static_cast<std::uint8_t>(fields >> 16),
          static_cast<std::uint8_t>(fields >> 8),
          static_cast<std::uint8_t>(fields)};
}

}  // namespace splicery
