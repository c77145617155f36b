/*
 * Walks the packs from the front of the source and collects the distinct byte runs that lie
 * between a pack's header and the end of its headers.
 */
#include "exact/source_system_headers.h"

#include <algorithm>

#include "bytes/damage_log.h"
#include "exact/pack_reader.h"
#include "mpeg/logical_stream_reader.h"

namespace splicery {

namespace {

// System headers are looked for this far into the stream.
constexpr std::int64_t kSystemHeaderSearch = LogicalStreamReader::kMaxEnsure;

}  // namespace

SystemHeaders SourceSystemHeaders(const ByteSource& source, const StreamGeometry& geometry, std::int64_t before) {
  SystemHeaders headers;
  DamageLog damage;
  PackReader reader(source, geometry, 0, damage);
  // The limit applies to where a pack starts, so a pack beginning just before it still gives its
  // whole header.
  const std::int64_t end = std::min(before, kSystemHeaderSearch);
  PackView pack;
  while (reader.Next(pack) && pack.logical < end) {
    if (!pack.layout || pack.layout->header_size <= pack.layout->pack_header_size) continue;
    const auto first = pack.bytes.begin() + static_cast<std::ptrdiff_t>(pack.layout->pack_header_size);
    const std::vector<std::uint8_t> header(first,
                                           pack.bytes.begin() + static_cast<std::ptrdiff_t>(pack.layout->header_size));
    // A linear search keeps the order of first appearance: headers A, B, A come out as A, B.
    if (std::find(headers.begin(), headers.end(), header) == headers.end()) headers.push_back(header);
  }
  return headers;
}

}  // namespace splicery
