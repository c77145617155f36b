// The first step of every run: the source opened for reading, held against
// writers, and the target created, held alone.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "bytes/byte_source.h"
#include "bytes/engine_host.h"
#include "bytes/file_handle.h"
#include "disc/source_choice.h"

namespace splicery {

// The source is closed by resetting it.
struct OpenFiles {
  std::unique_ptr<ByteSource> source;
  FileHandle target;
};

// What creating the target does to a file already there: emptied at once, or
// kept whole until the write empties it as it begins, so that a front end
// that holds the target before the user writes can let it go unharmed.
enum class ExistingTarget { Emptied, KeptUntilWritten };

// Opens the source for reading and, when a target is named, creates it. Other
// readers may share the source but no writer may take it (an image's track
// holds the image and its data file so); no one else may open the target.
// On failure logs why to the analysis log and holds neither.
std::optional<OpenFiles> OpenSourceAndTarget(const SourceChoice& choice, const std::optional<std::string>& target_path,
                                             EngineHost& host, ExistingTarget existing = ExistingTarget::Emptied);

}  // namespace splicery
