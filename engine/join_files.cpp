#include "join_files.h"

#include "join/join_error.h"

namespace splicery {

EngineStatus WriteJoin(const EditList&, const std::string&, const JoinOptions&, EngineHost&) {
  throw JoinError("Join: not written yet");
}

}  // namespace splicery
