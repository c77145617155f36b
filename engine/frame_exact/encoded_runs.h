// The runs of a frame-exact cut encoded again, each fitted to the video
// buffer where it lies: the run before the copy leaves the first copied
// picture the delay the second one's needs; the run after it goes on from
// the last copied picture's.
#pragma once

#include <functional>
#include <optional>
#include <variant>

#include "bytes/byte_source.h"
#include "frame_exact/copy_part.h"
#include "frame_exact/frame_exact_plan.h"
#include "frame_exact/picture_reencoder.h"
#include "frame_exact/run_filler.h"
#include "index/picture_index.h"
#include "mpeg/stream_geometry.h"

namespace splicery {

struct EncodedRuns {
  EncodedRun head;  // before the copy
  EncodedRun tail;  // after it, or the whole cut when nothing is copied
  FirstCopiedPatch first_copied;
  // Pictures are decoded before the first copied one: it is decoded one
  // picture before it is shown, after them.
  bool moves_first_copied = false;
  // The stream's vbv_buffer_size in bytes: a run that starts the buffer a
  // share less full is about that share of it smaller.
  double buffer_bytes = 0;
  // How full the cut's last picture leaves the buffer, as a share of it:
  // where a cut joined after this one goes on. None at a variable rate.
  std::optional<double> end_fullness;
};

// Which run found no encoding that fits the buffer where it lies.
enum class Misfit { Head, Tail };

// Raised when the encoding is to stop, as after a user's break.
struct EncodingStopped {};

// A run that starts the stream starts with the buffer this full, at most.
inline constexpr double kStartFullness = 0.9;

// `stopped` is asked before each encoding, of which a run may take several
// tries: when it holds, EncodingStopped is raised. The run before the copy,
// or the whole cut, starts with the buffer `start_fullness` full: the less,
// the fewer its bytes. Raises ExactCutError when
// the video cannot be read, the re-encoder fails, or a run that is the whole
// cut does not fit the buffer.
std::variant<EncodedRuns, Misfit> EncodeRuns(const ByteSource& source, const StreamGeometry& geometry,
                                             const PictureIndex& index, const FrameExactPlan& plan,
                                             const CopyPart& part, ReencodeFunction reencode,
                                             const std::function<bool()>& stopped,
                                             double start_fullness = kStartFullness);

}  // namespace splicery
