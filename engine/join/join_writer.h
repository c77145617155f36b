// The segments of a join written one after another as one program stream:
// each cut as the exact cut cuts it, its clock references and time stamps
// moved on from where the stream before it ended, its audio going on from
// where the joined audio ended; one system header at the start, and one
// sequence end code, in a pack of its own, at the end.
#pragma once

#include <vector>

#include "bytes/engine_host.h"
#include "join/join_part.h"
#include "output/target_output.h"

namespace splicery {

// False on a user break. Raises ExactCutError when a segment's packs cannot
// be read where its cut starts or ends, and JoinError when its pictures
// carry no time.
bool WriteJoinedParts(const std::vector<JoinPart>& parts, TargetOutput& output, EngineHost& host);

}  // namespace splicery
