// Finds and loads the picture module for the command that decodes.
#pragma once

#include <string>

#include "pictures/picture_module.h"

namespace splicery {

// The module's preview writer, or null with why in `failure`. The module
// stays loaded until the program ends.
WritePreviewFunction LoadPreviewWriter(std::string& failure);

}  // namespace splicery
