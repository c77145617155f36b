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

// Writes the end code (also after a break, so that an interrupted target is
// still a closed stream), closes both files and logs what was written.
EngineStatus FinishWrite(TargetOutput& output, std::unique_ptr<ByteSource>& source, FileHandle& target,
                         EngineHost& host, bool user_break);

}  // namespace splicery
