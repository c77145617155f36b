#include <string>

#include "cut_positions.h"
#include "read_ahead.h"
#include "stream_engine.h"
#include "target_output.h"

namespace splicery {

namespace {

constexpr int kPlainCopyBlockSize = 2048;

int ProgressPercent(std::int64_t position, std::int64_t start, std::int64_t end) {
  return Truncate(Multiply(Divide(static_cast<Extended>(position - start), static_cast<Extended>(end - start)), 100));
}

// Takes the next `count` source bytes into the target without copying them
// here; the target writes out what it holds of the read-ahead chunk before
// the chunk is read again.
std::size_t CopyRun(ReadAhead& input, TargetOutput& output, int count) {
  if (!input.Holds(count)) output.Flush();
  const auto bytes = input.Take(count);
  output.WriteInPlace(bytes);
  return bytes.size();
}

// Copies whole blocks from `start` until the position reaches `end`: one
// sector's user data per block in a DAT source, 2048 bytes in a plain one.
// Tells whether the user broke off.
bool CopyBlocks(std::int32_t start, std::int32_t end, ReadAhead& input, TargetOutput& output, EngineHost& host) {
  bool user_break = false;
  bool ran_dry = false;
  while (input.Position() < end && !user_break && !ran_dry && !output.Failed()) {
    host.SetProgress(ProgressPercent(input.Position(), start, end));
    if (Facts.IsDat) {
      input.Skip(kSectorHeaderSize);
      CopyRun(input, output, kSectorUserDataSize);
      input.Skip(kSectorTrailerSize);
    } else {
      ran_dry = CopyRun(input, output, kPlainCopyBlockSize) == 0;
    }
    for (int presses = host.TakeBreakRequests(); presses > 0; --presses) {
      host.AppendLogLine(LogKind::Writing, "[WARN] User break");
      user_break = true;
    }
  }
  return user_break;
}

}  // namespace

EngineStatus WriteCut(int source, int target, EngineHost& host) {
  Facts.StartFrame = IntegerFromText(host.StartFrameText());
  Facts.EndFrame = IntegerFromText(host.EndFrameText());
  host.AppendLogLine(LogKind::Writing, "[INFO] Start writting target file " + host.TargetFileName());

  const std::unique_ptr<WorkBuffer> buffer = WorkBuffer::Take();
  const std::unique_ptr<TargetOutput> output = TargetOutput::Open(target);
  const std::unique_ptr<ReadAhead> input = ReadAhead::Open(source);
  if (!buffer || !output || !input) {
    host.AppendLogLine(LogKind::Writing, "[ERROR] Not enough memory!");
    FileClose(source);
    FileClose(target);
    return EngineStatus::NotEnoughMemory;
  }

  CutContext cut{source, host, *buffer, *output};
  std::int32_t start = 0;
  if (Facts.StartFrame != 0) {
    start = PrepareCutStart(cut);
    host.AppendLogLine(LogKind::Writing, "[INFO] Start Position: " + IntegerText(start));
  } else {
    start = Facts.FirstPackPos - (Facts.IsDat ? kSectorHeaderSize : 0);
  }
  const std::int32_t end = EndPosition();

  host.FocusBreakControl();
  input->MoveTo(start);
  const bool user_break = CopyBlocks(start, end, *input, *output, host);

  // Also after a break, so that an interrupted target is still a closed stream.
  output->FinishWithEndCode();
  FileClose(target);
  FileClose(source);
  if (output->Failed()) host.AppendLogLine(LogKind::Writing, "[ERROR] Can't write TARGET file!");
  host.AppendLogLine(LogKind::Writing, "[INFO] Wrote " + IntegerText(output->Written()) + " bytes");

  if (output->Failed()) return EngineStatus::WriteFailed;
  return user_break ? EngineStatus::UserBreak : EngineStatus::Completed;
}

}  // namespace splicery
