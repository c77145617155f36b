// A group-of-pictures header of the cut's own, for a cut whose I picture
// comes without one in the source.
#pragma once

#include <array>
#include <cstdint>

namespace splicery {

inline constexpr std::size_t kGopHeaderSize = 8;

// The header for the picture with display number `picture` at `pictures_per_second`
// (rounded), its time code counted from the stream's start. A broken link tells
// decoders to drop the B pictures that follow the I picture in coded order but
// refer to a picture before it.
std::array<std::uint8_t, kGopHeaderSize> GopHeaderBytes(std::uint32_t picture, int pictures_per_second,
                                                        bool broken_link);

}  // namespace splicery
