// How an analysis or a write ended. The engine never ends the process: the
// front end decides what an outcome means for it.
#pragma once

namespace splicery {

enum class EngineStatus {
  Completed,
  SourceTooShort,  // fewer than 3000 bytes
  NotEnoughMemory,
  NotMpeg,         // no usable pack and sequence headers
  SourceTooLarge,  // 2^31 bytes or more
  UserBreak,
  WriteFailed,
};

// Whether the outcome ends the run: the source (and a write's target) are
// closed then, and the work cannot go on.
constexpr bool IsFatal(EngineStatus status) {
  return status == EngineStatus::SourceTooShort || status == EngineStatus::NotEnoughMemory ||
         status == EngineStatus::NotMpeg || status == EngineStatus::SourceTooLarge;
}

}  // namespace splicery
