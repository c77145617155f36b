#include "faithful/target_writer.h"

#include <algorithm>
#include <new>
#include <string>

#include "faithful/copy_progress.h"
#include "faithful/cut_lead_in.h"
#include "faithful/cut_positions.h"
#include "faithful/read_ahead.h"
#include "mpeg/stream_syntax.h"
#include "numbers/number_text.h"
#include "output/target_output.h"
#include "output/write_ending.h"

namespace splicery {

namespace {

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
bool CopyBlocks(const SourceLayout& layout, std::int32_t start, std::int32_t end, ReadAhead& input,
                TargetOutput& output, EngineHost& host) {
  bool user_break = false;
  bool ran_dry = false;
  CopyProgress progress(start, end);
  while (input.Position() < end && !user_break && !ran_dry && !output.Failed()) {
    host.SetProgress(progress.At(input.Position()));
    input.Skip(layout.sector_lead);
    // A block that finds nothing lies at the end of the file: a plain position
    // would not move on from there.
    ran_dry = CopyRun(input, output, layout.copy_block) == 0;
    input.Skip(layout.sector_trailer);
    user_break = TakeUserBreak(host);
  }
  return user_break;
}

// What a plain copy gathers before the kernel copies it.
constexpr std::int64_t kKernelCopyRun = std::int64_t{8} << 20;

// The plain copy of a file: the same blocks, progress and break polls as
// CopyBlocks, but the bytes of consecutive blocks go from the source file to
// the target in one copy inside the kernel, without passing through here.
bool CopyPlainFileBlocks(const SourceLayout& layout, const ByteSource& source, std::int32_t start, std::int32_t end,
                         TargetOutput& output, EngineHost& host) {
  const std::int64_t size = source.Size();
  std::int64_t position = start;
  std::int64_t run_start = start;
  bool user_break = false;
  bool ran_dry = false;
  const auto copy_run = [&] {
    const std::int64_t wanted = position - run_start;
    // A file that has shrunk since the copy began ends it.
    if (output.CopyFromFile(source.Descriptor(), run_start, wanted) < wanted) ran_dry = true;
    run_start = position;
  };
  CopyProgress progress(start, end);
  while (position < end && !user_break && !ran_dry && !output.Failed()) {
    host.SetProgress(progress.At(position));
    const std::int64_t block = std::clamp<std::int64_t>(size - position, 0, layout.copy_block);
    position += block;
    ran_dry = block == 0;
    user_break = TakeUserBreak(host);
    if (position - run_start >= kKernelCopyRun) copy_run();
  }
  if (position > run_start && !output.Failed()) copy_run();
  return user_break;
}

FrameRange FramesOf(const CutRequest& request, const SourceFacts& facts) {
  return {IntegerFromText(request.start_frame_text),
          request.end_frame_text ? IntegerFromText(*request.end_frame_text) : facts.TotalFrames};
}

}  // namespace

std::int32_t FindCutStart(const ByteSource& source, const SourceFacts& facts, std::int32_t start_frame,
                          EngineHost& host) {
  const std::int32_t estimate = CutEstimate(facts, start_frame);
  const std::unique_ptr<SourceReader> reader = SourceReader::Take(source);
  if (!reader) throw std::bad_alloc();
  return LocateCutStart(*reader, facts, LayoutOf(facts), host, estimate);
}

EngineStatus WriteCut(std::unique_ptr<ByteSource>& source, FileHandle& target, const SourceFacts& facts,
                      const CutRequest& request, EngineHost& host) {
  const FrameRange frames = FramesOf(request, facts);
  host.AppendLogLine(LogKind::Writing, "[INFO] Start writting target file " + request.target_name);

  const std::unique_ptr<SourceReader> reader = SourceReader::Take(*source);
  const std::unique_ptr<TargetOutput> output = TargetOutput::Open(target.Descriptor());
  const std::unique_ptr<ReadAhead> input = ReadAhead::Open(*source);
  if (!reader || !output || !input) return RefuseForMemory(source, target, host);

  const SourceLayout layout = LayoutOf(facts);
  std::int32_t start = 0;
  if (frames.start != 0) {
    CutContext cut{facts, layout, *reader, *output, host};
    start = PrepareCutStart(cut, frames.start);
    host.AppendLogLine(LogKind::Writing, "[INFO] Start Position: " + IntegerText(start));
  } else {
    start = facts.FirstPackPos - layout.sector_lead;
  }
  const std::int32_t end = EndPosition(facts, layout, frames.end);

  host.FocusBreakControl();
  input->MoveTo(start);
  const bool user_break = !layout.raw_sectors && source->Descriptor() >= 0
                              ? CopyPlainFileBlocks(layout, *source, start, end, *output, host)
                              : CopyBlocks(layout, start, end, *input, *output, host);

  return FinishWrite(*output, source, target, host, WriteEndOf(user_break));
}

}  // namespace splicery
