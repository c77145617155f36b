#include "clock/stream_verification.h"

#include <algorithm>

#include "bytes/damage_log.h"
#include "clock/system_target_decoder.h"
#include "mpeg/logical_stream_reader.h"
#include "mpeg/pack_packets.h"
#include "mpeg/start_code_scanner.h"
#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

// Where the next pack or end code starts in `bytes`, from `from` on.
std::optional<std::size_t> NextPackOrEnd(std::span<const std::uint8_t> bytes, std::size_t from) {
  return FindStartCode(bytes, from, [](std::uint8_t code) { return code == kPackCode || code == kEndCode; });
}

}  // namespace

ClockReport VerifyStream(const ByteSource& source, const StreamGeometry& geometry, EngineHost& host) {
  DamageLog damage;
  LogicalStreamReader reader(source, geometry, 0, damage);
  SystemTargetDecoder model;
  std::int64_t polled = 0;
  for (;;) {
    const std::size_t present = reader.Ensure(LogicalStreamReader::kMaxEnsure);
    if (present < kStartCodePrefix.size() + 1) break;
    const std::span<const std::uint8_t> bytes(reader.Data(), present);
    const std::optional<std::size_t> found = NextPackOrEnd(bytes, 0);
    if (!found) {
      // Keep the last bytes: a start code may begin there.
      reader.Advance(present - kStartCodePrefix.size());
      continue;
    }
    reader.Advance(*found);
    // The pack read whole: what was present before the advance may end inside it.
    const std::size_t available = reader.Ensure(LogicalStreamReader::kMaxEnsure);
    const std::span<const std::uint8_t> rest(reader.Data(), available);
    if (rest[3] == kEndCode) {
      model.EndCode(reader.Position());
      reader.Advance(kEndCodeBytes.size());
      continue;
    }
    const bool stream_ends = available < LogicalStreamReader::kMaxEnsure;
    const std::optional<PackSpan> pack = ParsePack(rest, false, stream_ends);
    if (!pack || pack->size == 0) {
      reader.Advance(1);
      continue;
    }
    model.Pack(reader.Position(), rest.first(pack->size), *pack);
    reader.Advance(pack->size);
    if (reader.Position() - polled >= (1 << 20)) {
      polled = reader.Position();
      const std::int64_t size = std::max<std::int64_t>(1, source.Size());
      host.SetProgress(static_cast<int>(reader.FileBytesRead() * 100 / size));
      if (host.TakeBreakRequests() > 0) break;
    }
  }
  return model.Finish();
}

}  // namespace splicery
