// Fuzzes the sector check and the arithmetic of where a DAT file's sectors
// start: the input is the source, held in memory. Its first byte, when it is
// odd, makes the source fail every read past a point the next bytes give, as
// a disc with an unreadable stretch does.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "bytes/byte_source.h"
#include "disc/cd_sector.h"
#include "disc/dat_container.h"
#include "disc/sector_check.h"
#include "scratch_files.h"

namespace {

using namespace splicery;

constexpr unsigned kKnownFaults = kBrokenSync | kWrongMode | kSubheaderMismatch | kEdcMismatch | kIncompleteSector;

// Views the caller's bytes without copying them, so they must outlive it. Size() reports the full
// length even when reads stop earlier, which is how a failing read differs from the end of the
// file.
class MemorySource : public ByteSource {
 public:
  MemorySource(std::span<const std::uint8_t> bytes, std::int64_t readable) : bytes_(bytes), readable_(readable) {}
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into) const override {
    if (offset < 0 || offset >= Size()) return 0;
    // The nearest of three limits wins: with 5000 bytes, 3000 of them readable, a read of 2352 at
    // 2000 ends at 3000 and gives 1000 bytes.
    const std::int64_t end =
        std::min<std::int64_t>({Size(), offset + static_cast<std::int64_t>(into.size()), readable_});
    // An offset past the readable part puts end before it, which would make the copy's range run
    // backwards.
    if (end <= offset) return 0;
    std::copy(bytes_.begin() + offset, bytes_.begin() + end, into.begin());
    return static_cast<std::size_t>(end - offset);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::int64_t readable_;
};

void CheckHealth(std::span<const std::uint8_t> bytes, std::int64_t readable) {
  const MemorySource source(bytes, readable);
  const SectorHealth health = CheckSectorHealth(source);
  const std::int64_t size = source.Size();
  // Wrong in both directions: a failure that was missed, or one reported for a source that reads
  // to its end.
  if (health.read_failed != (readable < size)) fuzz::Violated("a read failure reported wrongly");
  const std::int64_t first =
      FirstSectorOffset(bytes.first(std::min<std::size_t>(bytes.size(), kFirstSectorSearchLimit)));
  if (first < 0 || first > size) fuzz::Violated("the first sector lies outside the source");
  // Rounds up, so a cut-off last sector counts as one: at 2352 bytes a sector, 5000 bytes make
  // 7351 / 2352 = 3 sectors. After a failed read the total is not held to this.
  if (!health.read_failed && health.total_sectors != (size - first + kRawSectorSize - 1) / kRawSectorSize) {
    fuzz::Violated("the sector count is not the source's");
  }
  std::int64_t previous = -1;
  for (const DamagedSector& damaged : health.damaged) {
    // Starting from -1 admits sector 0, and the strict order also rules out a sector listed twice.
    if (damaged.number <= previous || damaged.number >= health.total_sectors) {
      fuzz::Violated("sector numbers out of order");
    }
    previous = damaged.number;
    if (damaged.offset != first + damaged.number * kRawSectorSize) fuzz::Violated("an offset not the sector's");
    const std::int64_t end = std::min<std::int64_t>(damaged.offset + kRawSectorSize, size);
    if (end > readable) fuzz::Violated("a sector past the readable part was judged");
    if (damaged.faults == 0 || (damaged.faults & ~kKnownFaults) != 0) fuzz::Violated("unknown faults");
    const bool whole = damaged.offset + kRawSectorSize <= size;
    // Violated when both sides agree: a whole sector whose sole fault is being incomplete, or a
    // cut-off one with any other set of faults.
    if (whole == (damaged.faults == kIncompleteSector)) fuzz::Violated("an incomplete sector judged as whole");
    // Asked of whole sectors only, as a cut-off one has too few bytes behind the pointer.
    if (whole && SectorFaults(bytes.data() + damaged.offset) != damaged.faults) {
      fuzz::Violated("the report differs from the sector's own faults");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  std::int64_t readable = static_cast<std::int64_t>(size);
  // Three bytes form a number, highest first, brought into 0 to size: 01 00 10 00 in front of 3000
  // bytes gives 4096 % 3001 = 1095. A result equal to size means that no read fails.
  if (size >= 4 && (data[0] & 1)) readable = (data[1] << 16 | data[2] << 8 | data[3]) % (size + 1);
  CheckHealth(input, readable);

  // A header made for the input's length, in front of it, always puts sector 0 right after it.
  std::array<std::uint8_t, kXaRecordSize> xa{};
  // An input shorter than the record leaves the rest of it zero.
  std::copy_n(data, std::min<std::size_t>(size, xa.size()), xa.begin());
  const RiffCdxaHeader header = MakeRiffCdxaHeader(static_cast<std::uint32_t>(size), xa);
  std::vector<std::uint8_t> with_header(header.begin(), header.end());
  with_header.insert(with_header.end(), data, data + size);
  if (FirstSectorOffset(with_header) != kRiffCdxaHeaderSize) fuzz::Violated("a made header was not recognised");
  // The same bytes again, now fully readable and with their sectors counted from behind the
  // header, whatever the input itself starts with.
  CheckHealth(with_header, static_cast<std::int64_t>(with_header.size()));
  return 0;
}
