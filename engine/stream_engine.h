// The stream engine: analyses a Video CD DAT file or a plain MPEG-1 system
// stream, finds intra-picture packs, and writes a whole copy or a cut.
#pragma once

#include <cstdint>
#include <memory>

#include "engine_host.h"
#include "extended_real.h"
#include "file_io.h"
#include "number_text.h"
#include "source_facts.h"
#include "stream_layout.h"
#include "work_buffer.h"

namespace splicery {

// How an analysis or a write ended. The engine never ends the process: the
// front end decides what a fatal outcome means for it.
enum class EngineStatus {
  Completed,
  SourceTooShort,  // fewer than 3000 bytes
  NotEnoughMemory,
  NotMpeg,         // no usable pack and sequence headers
  SourceTooLarge,  // 2^31 bytes or more
  UserBreak,
  WriteFailed,
};

// Status the program ends with after a fatal analysis or write (1 or 2), 0 otherwise.
int FatalExitStatus(EngineStatus status);

// Smallest offset i, 0 <= i < candidates, at which `length` bytes of the
// buffer equal the pattern; -1 when there is none.
int FindPattern(const std::uint8_t* buffer, int candidates, const std::uint8_t* pattern, int length);

// The first pack start code among the first kPackSearchCandidates offsets of
// what the last read placed in the buffer; -1 when there is none.
int FindPackStart(const WorkBuffer& buffer);

// Fills Facts from the head of the freshly opened source and logs what it
// found. On a fatal outcome the source is closed. A zero mux rate raises
// FloatingPointError; the handle then stays open.
EngineStatus AnalyzeSource(int source, EngineHost& host);

// Writes the frames between the host's start and end texts to the target and
// closes both files. A text that is not an integer raises ConversionError and
// a zero frame count FloatingPointError before anything is written; both
// handles stay open then.
EngineStatus WriteCut(int source, int target, EngineHost& host);

class TargetOutput;

// What one write shares between the writer, the lead-in and the locator.
struct CutContext {
  int source;
  EngineHost& host;
  WorkBuffer& buffer;
  TargetOutput& target;
};

// Writes the lead-in a cut needs in front of its first pack and returns the
// offset at which the copy starts.
std::int32_t PrepareCutStart(CutContext& cut);

// The first pack at or after `from` whose first packet is video and whose
// first picture is intra-coded; a sector start in a DAT source.
std::int32_t FindIFrame(CutContext& cut, std::int32_t from);

}  // namespace splicery
