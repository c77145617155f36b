// splicery-cli rip: whole disc images into a folder, with chapter lists and
// a report for each image.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace splicery {

struct RipArguments {
  std::vector<std::string> images;
  std::string folder;
  // None: the default; an empty one is refused.
  std::optional<std::string> name_template;
  bool resume = false;
  int retries = 0;
};

// Makes the folder when it is missing (one level, as mkdir does). 0 when
// every track of every image was written without damage, kExitDamaged when
// all was written but damage was found, 3 when an image, the folder or a
// track failed, 64 for a name template that cannot name files, 130 on Ctrl-C.
int RunRip(const RipArguments& args);

}  // namespace splicery
