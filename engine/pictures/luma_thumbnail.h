// A picture shrunk to a few hundred luma samples, each the mean of its area:
// small enough to compare thousands of pictures quickly, coarse enough that
// two separate encodings of the same picture come out nearly equal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace splicery {

inline constexpr int kThumbnailWidth = 32;
inline constexpr int kThumbnailHeight = 24;
inline constexpr std::size_t kThumbnailSamples = kThumbnailWidth * kThumbnailHeight;

using LumaThumbnail = std::array<std::uint8_t, kThumbnailSamples>;
// A run of pictures' thumbnails; none for a picture that was not decoded.
using Thumbnails = std::vector<std::optional<LumaThumbnail>>;

// MPEG-1's widest picture; a wider plane is taken only this wide.
inline constexpr int kMaxPlaneWidth = 4095;

// The thumbnail of a luma plane of `width` x `height` samples, rows `stride` bytes apart.
LumaThumbnail ThumbnailOfLuma(const std::uint8_t* plane, int stride, int width, int height);

// The sum of the absolute differences of the samples of `a` and `b`.
int ThumbnailDistance(const LumaThumbnail& a, const LumaThumbnail& b);

}  // namespace splicery
