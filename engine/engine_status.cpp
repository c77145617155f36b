/*
 * Gives the exit code for each status that counts as fatal, and 0 for all the others.
 */
#include "stream_engine.h"

namespace splicery {

int FatalExitStatus(EngineStatus status) {
  switch (status) {
    case EngineStatus::SourceTooShort:
      return 1;
    case EngineStatus::NotEnoughMemory:
    case EngineStatus::NotMpeg:
    case EngineStatus::SourceTooLarge:
      return 2;
    default:
      return 0;
  }
}

}  // namespace splicery
