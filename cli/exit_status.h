// The statuses splicery-cli ends with.
#pragma once

#include "bytes/engine_status.h"

namespace splicery {

inline constexpr int kExitDone = 0;
inline constexpr int kExitSourceTooShort = 1;
// No usable MPEG headers, a source of 2 GiB or more, or no memory.
inline constexpr int kExitUnusableSource = 2;
// The source cannot be opened, the target cannot be created or written, or a
// frame text or the arithmetic failed.
inline constexpr int kExitFailed = 3;
// A rip wrote everything, but found damaged sectors; its report names them.
inline constexpr int kExitDamaged = 4;
// verify: the stream breaks the model of its decoder.
inline constexpr int kExitNotConformant = 5;
inline constexpr int kExitUsage = 64;
inline constexpr int kExitUserBreak = 130;

constexpr int ExitStatusOf(EngineStatus status) {
  switch (status) {
    case EngineStatus::Completed:
      return kExitDone;
    case EngineStatus::SourceTooShort:
      return kExitSourceTooShort;
    case EngineStatus::NotEnoughMemory:
    case EngineStatus::NotMpeg:
    case EngineStatus::SourceTooLarge:
      return kExitUnusableSource;
    case EngineStatus::UserBreak:
      return kExitUserBreak;
    case EngineStatus::WriteFailed:
      return kExitFailed;
  }
  return kExitFailed;
}

}  // namespace splicery
