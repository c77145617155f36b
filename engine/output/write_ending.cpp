/*
 * Turns the way a write stopped into log lines and the status its caller returns, closing both
 * files on the way.
 */
#include "output/write_ending.h"

#include "numbers/number_text.h"

namespace splicery {

bool TakeUserBreak(EngineHost& host) {
  bool asked = false;
  for (int presses = host.TakeBreakRequests(); presses > 0; --presses) {
    host.AppendLogLine(LogKind::Writing, "[WARN] User break");
    asked = true;
  }
  return asked;
}

EngineStatus RefuseForMemory(std::unique_ptr<ByteSource>& source, FileHandle& target, EngineHost& host) {
  host.AppendLogLine(LogKind::Writing, "[ERROR] Not enough memory!");
  source.reset();
  target.Close();
  return EngineStatus::NotEnoughMemory;
}

EngineStatus FinishWrite(TargetOutput& output, std::unique_ptr<ByteSource>& source, FileHandle& target,
                         EngineHost& host, WriteEnd end) {
  // Has to come before the target is closed, since it still writes to that descriptor, and before
  // Failed() is asked, since this may be the write that fails.
  if (end == WriteEnd::Done || output.Written() > 0) output.FinishWithEndCode();
  target.Close();
  source.reset();
  if (output.Failed()) host.AppendLogLine(LogKind::Writing, "[ERROR] Can't write TARGET file!");
  host.AppendLogLine(LogKind::Writing, "[INFO] Wrote " + IntegerText(output.Written()) + " bytes");
  // A failed write outranks a user break.
  if (output.Failed() || end == WriteEnd::Failed) return EngineStatus::WriteFailed;
  return end == WriteEnd::UserBreak ? EngineStatus::UserBreak : EngineStatus::Completed;
}

}  // namespace splicery
