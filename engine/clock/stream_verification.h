// Runs the model of the system target decoder over a whole source, pack by
// pack, as `splicery-cli verify` does.
#pragma once

#include "bytes/byte_source.h"
#include "bytes/engine_host.h"
#include "clock/clock_report.h"
#include "mpeg/stream_geometry.h"

namespace splicery {

ClockReport VerifyStream(const ByteSource& source, const StreamGeometry& geometry, EngineHost& host);

}  // namespace splicery
