// The exact cut: from the I picture at or before the first frame asked for
// to the last frame asked for, clean at both ends. It starts with a pack
// holding the stream's headers, then the source's packs from the one with
// the I picture's GOP header; the bytes of pictures and audio frames left
// out become padding inside their packs, so every pack keeps its size.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "bytes/byte_source.h"
#include "bytes/engine_errors.h"
#include "bytes/engine_host.h"
#include "bytes/engine_status.h"
#include "bytes/file_handle.h"
#include "exact/cut_inputs.h"
#include "exact/exact_cut_error.h"
#include "exact/exact_cut_plan.h"
#include "faithful/cut_request.h"
#include "faithful/source_facts.h"
#include "index/picture_index.h"
#include "output/target_output.h"

namespace splicery {

// The display numbers a request names; none for an end it leaves open. A
// frame text that is not an integer raises ConversionError; a negative
// number or a first after the last, ExactCutError.
struct RequestedPictures {
  std::uint32_t start = 0;
  std::optional<std::uint32_t> end;
};
RequestedPictures RequestedPicturesOf(const CutRequest& request);

// Reads the whole source into a picture index, telling the host its
// progress up to `share` percent (by default what an exact cut gives its
// index) and polling the user's break; none after a break.
std::optional<PictureIndex> IndexForExactCut(const ByteSource& source, const SourceFacts& facts, EngineHost& host,
                                             int share = kIndexShare);

// The plan of a cut from display number `start` to `end` (none: the last
// picture) of an indexed MPEG-1 source; the log says where it ends short of
// what was asked. Raises ExactCutError for a cut the index cannot give.
ExactCutPlan PlanForPictures(const PictureIndex& index, std::uint32_t start, std::optional<std::uint32_t> end,
                             EngineHost& host);

// What writes a cut by the picture index, once the index is there and the
// target open: false on a user break.
using IndexedWrite = std::function<bool(const PictureIndex& index, TargetOutput& output)>;

// Opens the target's output, reads the index unless `index` (the source's)
// is given, runs `write` and closes both files with the end code, after a
// break as after the write.
EngineStatus WriteByIndex(std::unique_ptr<ByteSource>& source, FileHandle& target, const SourceFacts& facts,
                          const PictureIndex* index, EngineHost& host, const IndexedWrite& write);

// Writes the pictures the request names (display numbers of `index`, the
// source's picture index) and closes both files. A frame text that is not
// an integer raises ConversionError; numbers that name no cut, or a cut the
// index cannot give, raise ExactCutError.
EngineStatus WriteExactCut(std::unique_ptr<ByteSource>& source, FileHandle& target, const SourceFacts& facts,
                           const CutRequest& request, const PictureIndex& index, EngineHost& host);

// The same, indexing the source first.
EngineStatus WriteExactCut(std::unique_ptr<ByteSource>& source, FileHandle& target, const SourceFacts& facts,
                           const CutRequest& request, EngineHost& host);

}  // namespace splicery
