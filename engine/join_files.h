// Writing an edit list as one program stream: every source opened and
// indexed, the segments checked against each other before the target is
// created, then each segment cut as the exact cut cuts it, with its times
// moved on so that the whole plays as one continuous stream.
#pragma once

#include <string>

#include "bytes/engine_host.h"
#include "bytes/engine_status.h"
#include "frame_exact/picture_reencoder.h"
#include "join/edit_list.h"
#include "join/overlap.h"

namespace splicery {

struct JoinOptions {
  // Start a segment after the pictures that repeat the end of the segment
  // before it, from another source; needs `find_overlap`.
  bool trim_overlap = false;
  FindOverlapFunction find_overlap = nullptr;
  // Each segment frame-exact, its ends encoded again by this re-encoder; none: each cut as the exact cut cuts.
  ReencodeFunction reencode = nullptr;
};

// Logs each segment and the total. Sources that cannot be opened are logged
// and give WriteFailed; segments that cannot be joined raise JoinError (and
// picture texts that name no cut ExactCutError), all before the target is
// created. Every step polls the user's break and tells the progress; a break
// before the target is created gives UserBreak and no target. Once bytes
// were written, the target is always closed by an end code; a target the
// join created and wrote nothing to is removed again.
EngineStatus WriteJoin(const EditList& list, const std::string& target_path, const JoinOptions& options,
                       EngineHost& host);

}  // namespace splicery
