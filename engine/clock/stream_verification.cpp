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

// Most packs are read from this many bytes; only a pack that may reach past
// them is read again from as many as the reader holds.
constexpr std::size_t kPackWindow = 64 * 1024;

// Parsing reads no further than this past the pack's end.
constexpr std::size_t kParseMargin = 16;

// Whether a pack parsed from `bytes` would be parsed alike from more: it
// ends well inside them, its packets and system header read whole.
bool EndsInside(const std::optional<PackSpan>& pack, std::span<const std::uint8_t> bytes) {
  if (!pack || pack->continues || pack->size + kParseMargin >= bytes.size()) return false;
  const std::size_t after = pack->pack_header_size;
  const bool system_header_unread = pack->header_size == after && IsStartCodeAt(bytes, after) &&
                                    bytes[after + kStartCodePrefix.size()] == kSystemHeaderCode;
  return !system_header_unread;
}

// The pack at the start of what the reader holds, parsed as it would be from
// all it can hold; `rest` gets the bytes it was parsed from.
std::optional<PackSpan> ParseNextPack(LogicalStreamReader& reader, std::span<const std::uint8_t>& rest) {
  for (const std::size_t window : {kPackWindow, LogicalStreamReader::kMaxEnsure}) {
    const std::size_t available = reader.Ensure(window);
    rest = {reader.Data(), available};
    const bool stream_ends = available < window;
    std::optional<PackSpan> pack = ParsePack(rest, false, stream_ends);
    if (stream_ends || window == LogicalStreamReader::kMaxEnsure || EndsInside(pack, rest)) return pack;
  }
  return std::nullopt;
}

}  // namespace

ClockReport VerifyStream(const ByteSource& source, const StreamGeometry& geometry, EngineHost& host) {
  DamageLog damage;
  LogicalStreamReader reader(source, geometry, 0, damage, true);
  SystemTargetDecoder model;
  std::int64_t polled = 0;
  for (;;) {
    const std::size_t present = reader.Ensure(kPackWindow);
    if (present < kStartCodePrefix.size() + 1) break;
    const std::span<const std::uint8_t> bytes(reader.Data(), present);
    const std::optional<std::size_t> found = NextPackOrEnd(bytes, 0);
    if (!found) {
      // Keep the last bytes: a start code may begin there.
      reader.Advance(present - kStartCodePrefix.size());
      continue;
    }
    reader.Advance(*found);
    if (reader.Data()[kStartCodePrefix.size()] == kEndCode) {
      model.EndCode(reader.Position());
      reader.Advance(kEndCodeBytes.size());
      continue;
    }
    // The pack read whole: what was present before the advance may end inside it.
    std::span<const std::uint8_t> rest;
    const std::optional<PackSpan> pack = ParseNextPack(reader, rest);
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
