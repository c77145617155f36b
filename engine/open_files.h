// The first step of every run: the source opened for reading and the target
// created, both held exclusively.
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

// Opens the source for reading and, when a target is named, creates it; both
// are held exclusively (an image's track holds the image and its data file).
// On failure logs why to the analysis log and holds neither.
std::optional<OpenFiles> OpenSourceAndTarget(const SourceChoice& choice, const std::optional<std::string>& target_path,
                                             EngineHost& host);

}  // namespace splicery
