// The names of a rip's files, from a template: {image} the image's file name
// without its extension, {label} the disc's album or volume label (the image's
// name when the disc has none), {NN} the track number in two digits.
#pragma once

#include <optional>
#include <string>

namespace splicery {

inline constexpr const char* kDefaultRipNameTemplate = "{image}-track{NN}.mpg";

// Why a template cannot name files (an unknown field, a folder in it, no
// track number where several tracks would share a name); none when it can.
std::optional<std::string> RipNameTemplateFault(const std::string& name_template);

// The output's file name for the track; fields of the label that cannot be in
// a file name become "_".
std::string RipOutputName(const std::string& name_template, const std::string& image_name, const std::string& label,
                          int track);

// The chapter list beside an output: "x-track02.mpg" has "x-track02.chapters.txt".
std::string ChaptersNameOf(const std::string& output_name);

// The report of the image named so (its file name without the extension): "x.report.json".
std::string RipReportName(const std::string& image_name);

}  // namespace splicery
