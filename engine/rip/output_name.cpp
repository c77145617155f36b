/*
 * Checks a name template and fills it in for a track. RipOutputName turns nothing down and copies
 * unknown fields as they stand, so RipNameTemplateFault has to be asked beforehand. The chapter
 * list is named after the output, the report after the image.
 */
#include "rip/output_name.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace splicery {

namespace {

// The values in RipOutputName follow this order, so a new field goes into both lists.
constexpr std::array<std::string_view, 3> kFields = {"{image}", "{label}", "{NN}"};

std::string FileNameSafe(const std::string& text) {
  std::string safe = text;
  for (char& c : safe) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 letters, from counting as negative and being
    // replaced.
    if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  return safe == "." || safe == ".." ? "_" : safe;
}

}  // namespace

std::optional<std::string> RipNameTemplateFault(const std::string& name_template) {
  if (name_template.empty()) return "the name template is empty";
  if (name_template.find('/') != std::string::npos) return "the name template names a folder: use --to for that";
  if (name_template.find("{NN}") == std::string::npos) return "the name template has no {NN}, the track number";
  for (std::size_t open = name_template.find('{'); open != std::string::npos;
       open = name_template.find('{', open + 1)) {
    const std::size_t close = name_template.find('}', open);
    // Without a closing brace the rest of the template is taken as the field, which matches no
    // known one.
    const std::string field = name_template.substr(open, close == std::string::npos ? close : close - open + 1);
    bool known = false;
    for (const std::string_view name : kFields) known = known || field == name;
    if (!known) return "\"" + field + "\" is not a field of the name template ({image}, {label}, {NN})";
  }
  return std::nullopt;
}

std::string RipOutputName(const std::string& name_template, const std::string& image_name, const std::string& label,
                          int track) {
  char number[16];
  std::snprintf(number, sizeof number, "%02d", track);
  const std::array<std::string, 3> values = {FileNameSafe(image_name), FileNameSafe(label.empty() ? image_name : label),
                                             number};
  std::string name;
  for (std::size_t at = 0; at < name_template.size();) {
    bool replaced = false;
    for (std::size_t field = 0; field < kFields.size() && !replaced; ++field) {
      if (name_template.compare(at, kFields[field].size(), kFields[field]) != 0) continue;
      name += values[field];
      // Moves on past the field in the template, so inserted text isn't searched: a label holding
      // "{NN}" keeps it.
      at += kFields[field].size();
      replaced = true;
    }
    if (!replaced) name += name_template[at++];
  }
  return name;
}

std::string ChaptersNameOf(const std::string& output_name) {
  const std::size_t dot = output_name.rfind('.');
  // "film.mpg" gives "film.chapters.txt"; a leading dot starts no extension, so ".film" gives
  // ".film.chapters.txt".
  return (dot == std::string::npos || dot == 0 ? output_name : output_name.substr(0, dot)) + ".chapters.txt";
}

std::string RipReportName(const std::string& image_name) { return image_name + ".report.json"; }

}  // namespace splicery
