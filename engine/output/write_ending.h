// The steps every write (the faithful cut and the exact one) takes the same
// way: polling the user's break, and ending with the end code and the count.
#pragma once

#include <memory>

#include "bytes/byte_source.h"
#include "bytes/engine_host.h"
#include "bytes/engine_status.h"
#include "bytes/file_handle.h"
#include "output/target_output.h"

namespace splicery {

// Takes the break presses that arrived since the last poll, logging each;
// whether there was any.
bool TakeUserBreak(EngineHost& host);

// No memory for the write: logs it and closes both files.
EngineStatus RefuseForMemory(std::unique_ptr<ByteSource>& source, FileHandle& target, EngineHost& host);

// How a write ends: every byte written, stopped by the user's break, or stopped by an error.
enum class WriteEnd { Done, UserBreak, Failed };

inline WriteEnd WriteEndOf(bool user_break) { return user_break ? WriteEnd::UserBreak : WriteEnd::Done; }

// Writes the end code (also after a break or an error, so that an
// interrupted target is still a closed stream), closes both files and logs
// what was written. A write stopped before its first byte leaves the target
// empty, for the one who created it to remove: an end code alone is no stream.
EngineStatus FinishWrite(TargetOutput& output, std::unique_ptr<ByteSource>& source, FileHandle& target,
                         EngineHost& host, WriteEnd end);

}  // namespace splicery
