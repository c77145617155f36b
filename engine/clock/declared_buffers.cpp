/*
 * Keeps the latest bound that system headers give for a stream code and looks it up on request. A
 * packet's own size field is read apart from these bounds.
 */
#include "clock/declared_buffers.h"

#include "mpeg/stream_syntax.h"
#include "mpeg/system_header.h"

namespace splicery {

namespace {

// The system header's bound for every audio stream, and for every video stream.
constexpr std::uint8_t kAllAudioStreams = 0xB8;
constexpr std::uint8_t kAllVideoStreams = 0xB9;

}  // namespace

std::map<std::uint8_t, std::int64_t> DeclaredBuffers::ReadSystemHeader(std::span<const std::uint8_t> pack,
                                                                       const PackSpan& layout) {
  std::map<std::uint8_t, std::int64_t> read;
  const std::size_t at = layout.pack_header_size;
  // Equal sizes mean the pack has no system header; the map stays empty then, as when the header
  // runs past the bytes or doesn't parse.
  if (layout.header_size <= at || layout.header_size > pack.size()) return read;
  const std::optional<SystemBounds> header = ParseSystemHeader(pack.subspan(at, layout.header_size - at));
  if (!header) return read;
  for (const auto& [stream, buffer] : header->buffers) read[stream] = bounds_[stream] = buffer.first;
  return read;
}

std::optional<std::int64_t> DeclaredBuffers::For(std::uint8_t stream) const {
  if (const auto found = bounds_.find(stream); found != bounds_.end()) return found->second;
  // The bounds for a whole kind are stored under their own codes; a code that isn't video falls
  // back to the audio one.
  const auto kind = bounds_.find(IsVideoStream(stream) ? kAllVideoStreams : kAllAudioStreams);
  if (kind != bounds_.end()) return kind->second;
  return std::nullopt;
}

std::optional<std::int64_t> PacketBufferSize(std::span<const std::uint8_t> pack, const PacketSpan& packet) {
  // Offset 0 stands for no field; the field takes two bytes, so both must lie in the pack.
  if (packet.buffer_field_offset == 0 || packet.buffer_field_offset + 1 >= pack.size()) return std::nullopt;
  return BufferSizeBytes(pack[packet.buffer_field_offset], pack[packet.buffer_field_offset + 1]);
}

}  // namespace splicery
