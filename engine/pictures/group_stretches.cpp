#include "pictures/group_stretches.h"

#include <vector>

#include "mpeg/video_bytes.h"

namespace splicery {

namespace {

// More video than this in one read means a damaged index or source.
constexpr std::size_t kMaxStretchBytes = 32 * 1024 * 1024;

}  // namespace

const GopEntry* StartingGroup(const PictureIndex& index, const GopEntry& own) {
  if (own.closed || &own == index.gops.data()) return &own;
  return &own - 1;
}

bool ReadGroupStretches(const ByteSource& source, const StreamGeometry& geometry, const PictureIndex& index,
                        const GopEntry* start, const GopEntry* end, bool with_sequence_header,
                        std::int64_t stretch_file_bytes, const StretchSink& take) {
  const GopEntry* const after_all = index.gops.data() + index.gops.size();
  std::vector<std::uint8_t> bytes;
  const auto append = [&](VideoByteRange range) {
    return AppendVideoBytes(source, geometry, index.video_stream_code, range, kMaxStretchBytes, bytes);
  };
  const SequenceHeaderEntry* sequence = nullptr;
  if (with_sequence_header && start->sequence_header < index.sequence_headers.size()) {
    sequence = &index.sequence_headers[start->sequence_header];
  }
  // Most often the sequence header comes right before the group, read with it.
  const bool header_apart = sequence != nullptr && sequence->end_offset < start->offset;
  // A header apart goes in front of the first stretch's groups.
  if (header_apart && !append({sequence->pack_offset, sequence->offset, sequence->end_offset})) return false;
  for (const GopEntry* first = start; first <= end;) {
    const GopEntry* last = first;
    while (last < end && (last + 1)->offset - first->offset < stretch_file_bytes) ++last;
    const std::int64_t to = last + 1 == after_all ? geometry.size : (last + 1)->offset;
    const VideoByteRange range = first == start && sequence != nullptr && !header_apart
                                     ? VideoByteRange{sequence->pack_offset, sequence->offset, to}
                                     : VideoByteRange{first->pack_offset, first->offset, to};
    if (!append(range) || !take(bytes, *first, *last)) return false;
    bytes.clear();
    first = last + 1;
  }
  return true;
}

}  // namespace splicery
