// The command-line's disc commands: the MPEG tracks of a disc image, and the
// sector health of a DAT file or of an image's track.
#pragma once

#include <optional>
#include <string>

namespace splicery {

// Prints one line for each MPEG track of the image; 0 when done, 3 on failure.
int RunTracks(const std::string& image);

// Prints one line for each damaged sector of SOURCE (a DAT file, or track
// `track` of a disc image), with the pictures it falls in, then "N damaged
// sectors of M"; a damaged sector is read up to `retries` more times first.
// 0 when done (damage found or not), 3 on failure, 64 for an image without a
// track or a DAT file with one.
int RunCheck(const std::string& source, std::optional<int> track, int retries);

class DiscImage;

// The refusal of an image given without --track: the message lists its tracks.
std::string TrackNeededMessage(const std::string& image_name, const DiscImage& image);

}  // namespace splicery
