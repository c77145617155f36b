/*
 * Builds small disc images in memory, damages chosen bytes and compares what CheckSectorHealth
 * reports with the expected sectors and faults. Sectors lays out intact sectors through
 * MakeSector, which ends by sealing them with StoreEdc. Each entry of DamageCases then edits such
 * an image through SectorByte, and one parameterized test runs them all. Separate tests cover
 * where the first sector is found, sources without sectors, and repeated reads through a source
 * whose errors run out.
 */
#include "disc/sector_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "disc/cd_edc.h"
#include "disc/cd_sector.h"
#include "disc/dat_container.h"

namespace splicery {
namespace {

// Serves a byte vector as a source. A read that runs past the end is cut short and its count
// returned, which is how the truncated image shows its missing bytes.
class BytesSource : public ByteSource {
 public:
  explicit BytesSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into) const override {
    // This has to come before the subtraction below, which is unsigned and would wrap to a huge
    // count for an offset past the end.
    if (offset < 0 || offset >= Size()) return 0;
    const std::size_t count = std::min<std::size_t>(into.size(), bytes_.size() - static_cast<std::size_t>(offset));
    std::copy_n(bytes_.begin() + offset, count, into.begin());
    return count;
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Sectors are numbered 0 to 5. The cases rely on 5 being the last and 4 being the Form 1 sector,
// so a change here means going through them again.
constexpr std::size_t kSectors = 6;
// 12 sync, 4 header and 8 subheader bytes, then 2048 of user data: 24 + 2048 = 2072. Form 2
// carries 2324 bytes instead, which puts its EDC at 2348, the last four bytes of the sector.
constexpr std::size_t kForm1EdcOffset = 2072;
constexpr std::size_t kForm2EdcOffset = 2348;

void StoreEdc(std::uint8_t* sector, std::size_t edc_offset) {
  // The sum runs from the subheader up to the EDC field itself: 2056 bytes for Form 1, 2332 for
  // Form 2. Sync and header lie outside it, so damage there leaves the EDC valid.
  const std::uint32_t edc = CdEdc({sector + 16, edc_offset - 16});
  // Stored lowest byte first.
  for (int i = 0; i < 4; ++i) sector[edc_offset + i] = static_cast<std::uint8_t>(edc >> (8 * i));
}

// An intact sector: sync, address, mode 2, the subheader twice (file 1,
// channel 1, submode 0x62 = Form 2 video, coding 0x0F; Form 1 clears 0x20),
// counting user data, then the EDC over bytes 16 on.
void MakeSector(std::uint8_t* sector, std::size_t number, bool form2) {
  std::copy(kCdSyncPattern.begin(), kCdSyncPattern.end(), sector);
  sector[12] = 0x00;
  sector[13] = 0x02;
  sector[14] = static_cast<std::uint8_t>(number);
  sector[15] = 2;
  const std::uint8_t subheader[4] = {1, 1, static_cast<std::uint8_t>(form2 ? 0x62 : 0x42), 0x0F};
  std::copy(subheader, subheader + 4, sector + 16);
  std::copy(subheader, subheader + 4, sector + 20);
  // Fills through to the end of the sector, the EDC field included, so StoreEdc must come after
  // it. In a Form 1 sector the bytes from 2076 on keep this pattern and are not real
  // error-correction data.
  for (std::size_t i = 24; i < kRawSectorSize; ++i) sector[i] = static_cast<std::uint8_t>(i * 7 + number);
  StoreEdc(sector, form2 ? kForm2EdcOffset : kForm1EdcOffset);
}

// A 44-byte RIFF/CDXA header (when asked for), then kSectors sectors; sector 4 is Form 1.
std::vector<std::uint8_t> Sectors(bool with_header) {
  std::vector<std::uint8_t> bytes;
  if (with_header) {
    const RiffCdxaHeader header = MakeRiffCdxaHeader(kSectors * kRawSectorSize, {});
    bytes.assign(header.begin(), header.end());
  }
  const std::size_t first = bytes.size();
  bytes.resize(first + kSectors * kRawSectorSize);
  for (std::size_t n = 0; n < kSectors; ++n) MakeSector(bytes.data() + first + n * kRawSectorSize, n, n != 4);
  return bytes;
}

// Only for images made with the header: byte 5 of sector 2 is at 44 + 2 * 2352 + 5 = 4753. An
// index outside the image throws through at() instead of writing past the vector.
std::uint8_t& SectorByte(std::vector<std::uint8_t>& bytes, std::size_t sector, std::size_t at) {
  return bytes.at(kRiffCdxaHeaderSize + sector * kRawSectorSize + at);
}

// One way to damage an intact image and what the check must then report. The expected entries are
// compared by position, so they go in the order of the report; an empty list means no sector is
// damaged.
struct DamageCase {
  std::string name;
  std::function<void(std::vector<std::uint8_t>&)> damage;
  std::vector<std::pair<std::int64_t, unsigned>> expected;  // sector number and faults
  // A sector cut off by the end of the source still counts, so the truncated case keeps the full
  // number too.
  std::int64_t total = kSectors;
};

const std::vector<DamageCase>& DamageCases() {
  static const std::vector<DamageCase> cases = {
      {"Intact", [](auto&) {}, {}},
      {"BrokenSync", [](auto& b) { SectorByte(b, 2, 5) = 0x7F; }, {{2, kBrokenSync}}},
      {"ModeByteOne", [](auto& b) { SectorByte(b, 1, 15) = 1; }, {{1, kWrongMode}}},
      // The second copy is inside the EDC's range, so the EDC fails as well.
      {"SubheaderCopiesDiffer",
       [](auto& b) { SectorByte(b, 3, 22) ^= 0x01; },
       {{3, kSubheaderMismatch | kEdcMismatch}}},
      {"Form2UserData", [](auto& b) { SectorByte(b, 0, 2300) ^= 0x10; }, {{0, kEdcMismatch}}},
      {"Form2StoredEdc", [](auto& b) { SectorByte(b, 5, 2349) ^= 0x01; }, {{5, kEdcMismatch}}},
      {"ZeroEdcIsNotChecked",
       [](auto& b) {
         // The flipped data bit would fail a checked EDC. A Form 2 EDC of zero means that none was
         // recorded, so the sector must pass all the same.
         SectorByte(b, 1, 1000) ^= 0x10;
         for (int i = 0; i < 4; ++i) SectorByte(b, 1, kForm2EdcOffset + i) = 0;
       },
       {}},
      {"Form1UserData", [](auto& b) { SectorByte(b, 4, 2000) ^= 0x10; }, {{4, kEdcMismatch}}},
      // Past a Form 1 sector's EDC lie its error-correction bytes, which are not checked.
      {"Form1ErrorCorrectionBytes", [](auto& b) { SectorByte(b, 4, 2300) ^= 0x10; }, {}},
      {"BrokenFirstSyncBehindTheHeader", [](auto& b) { SectorByte(b, 0, 0) = 0xFF; }, {{0, kBrokenSync}}},
      {"SourceEndsInsideTheLastSector", [](auto& b) { b.resize(b.size() - 100); }, {{5, kIncompleteSector}}},
      {"SeveralFaultsInOneSector",
       [](auto& b) {
         // Both faults must arrive in one entry. Bytes 3 and 15 lie before the EDC's range, so no
         // EDC fault joins them.
         SectorByte(b, 2, 3) = 0;
         SectorByte(b, 2, 15) = 1;
       },
       {{2, kBrokenSync | kWrongMode}}},
  };
  return cases;
}

// GoogleTest finds this by argument lookup and shows the case's name in failures instead of a dump
// of its bytes.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class SectorCheckTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(SectorCheckTest, ReportsEachDamagedSectorWithItsOffsetAndFaults) {
  std::vector<std::uint8_t> bytes = Sectors(true);
  // The damage has to be done before the source is built, since BytesSource keeps its own copy of
  // the bytes.
  GetParam().damage(bytes);
  const SectorHealth health = CheckSectorHealth(BytesSource(bytes));
  EXPECT_EQ(health.total_sectors, GetParam().total);
  EXPECT_FALSE(health.read_failed);
  // Stops the test on a wrong count, because the loop indexes both lists with the same i.
  ASSERT_EQ(health.damaged.size(), GetParam().expected.size());
  for (std::size_t i = 0; i < health.damaged.size(); ++i) {
    const auto [number, faults] = GetParam().expected[i];
    EXPECT_EQ(health.damaged[i].number, number);
    // Offsets count from the start of the source, header included: sector 5 is at 44 + 5 * 2352 =
    // 11804.
    EXPECT_EQ(health.damaged[i].offset, kRiffCdxaHeaderSize + number * kRawSectorSize);
    EXPECT_EQ(health.damaged[i].faults, faults) << SectorFaultText(health.damaged[i].faults);
  }
}

// The names become parts of test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SectorCheckTest, ::testing::ValuesIn(DamageCases()),
                         [](const auto& info) { return info.param.name; });

TEST(SectorCheckStartTest, SectorsStartAtTheFirstSyncWithoutAHeader) {
  std::vector<std::uint8_t> bytes = Sectors(false);
  // Seven stray bytes in front, then the sectors; sector 1's user data damaged.
  bytes.insert(bytes.begin(), 7, 0x55);
  // Byte 500 of a Form 2 sector is user data under the EDC, so this one flipped bit must be found.
  bytes.at(7 + kRawSectorSize + 500) ^= 0x01;
  const SectorHealth health = CheckSectorHealth(BytesSource(bytes));
  EXPECT_EQ(health.total_sectors, static_cast<std::int64_t>(kSectors));
  ASSERT_EQ(health.damaged.size(), 1u);
  EXPECT_EQ(health.damaged[0].number, 1);
  // The number counts from the first sync, but the offset includes the stray bytes: 7 + 2352 =
  // 2359.
  EXPECT_EQ(health.damaged[0].offset, 7 + kRawSectorSize);
}

TEST(SectorCheckStartTest, EmptyAndHeaderOnlySourcesHaveNoSectors) {
  EXPECT_EQ(CheckSectorHealth(BytesSource({})).total_sectors, 0);
  const RiffCdxaHeader header = MakeRiffCdxaHeader(0, {});
  const SectorHealth health = CheckSectorHealth(BytesSource({header.begin(), header.end()}));
  EXPECT_EQ(health.total_sectors, 0);
  EXPECT_TRUE(health.damaged.empty());
}

// A drive that reads some sectors wrong a number of times before it reads them right.
class FlakySource : public ByteSource {
 public:
  // The map goes from a sector's offset in the source to the number of reads that are still to go
  // wrong.
  FlakySource(std::vector<std::uint8_t> bytes, std::map<std::int64_t, int> bad_reads)
      : sound_(bytes), bad_reads_(std::move(bad_reads)) {}
  std::int64_t Size() const override { return sound_.Size(); }
  std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into) const override {
    const std::size_t count = sound_.ReadAt(offset, into);
    for (auto& [sector_offset, left] : bad_reads_) {
      const std::int64_t damaged_byte = sector_offset + 1000;
      // A bad read is used up only when the range really covers byte 1000 of that sector. One read
      // over several listed sectors spoils each of them and counts once for each.
      if (left == 0 || damaged_byte < offset || damaged_byte >= offset + static_cast<std::int64_t>(count)) continue;
      // Changes only the caller's buffer; the stored bytes stay right, so a later read can
      // succeed.
      into[static_cast<std::size_t>(damaged_byte - offset)] ^= 0x10;
      --left;
    }
    return count;
  }

 private:
  BytesSource sound_;
  // Mutable because ReadAt is const but has to count down.
  mutable std::map<std::int64_t, int> bad_reads_;
};

TEST(SectorCheckRetryTest, ASectorReadRightOnARetryIsNotDamaged) {
  const std::int64_t sector1 = kRiffCdxaHeaderSize + kRawSectorSize;
  const std::int64_t sector3 = kRiffCdxaHeaderSize + 3 * kRawSectorSize;
  struct Case {
    int retries;
    std::vector<std::int64_t> damaged;
  };
  // Sector 1 reads wrong twice, sector 3 always.
  const Case cases[] = {{0, {1, 3}}, {1, {1, 3}}, {2, {3}}, {5, {3}}};
  for (const Case& c : cases) {
    // A new source for each case, since the countdown is used up by reading. Sector 1 fails two
    // reads: one retry ends on the second bad one, two retries reach the good third. The 1000 for
    // sector 3 outlasts every retry count here.
    const FlakySource source(Sectors(true), {{sector1, 2}, {sector3, 1000}});
    const SectorHealth health = CheckSectorHealth(source, c.retries);
    std::vector<std::int64_t> damaged;
    for (const DamagedSector& sector : health.damaged) damaged.push_back(sector.number);
    EXPECT_EQ(damaged, c.damaged) << c.retries << " retries";
  }
}

// The two masks together use all five faults, and the expected texts also fix their order and the
// separator.
TEST(SectorFaultTextTest, NamesEveryFault) {
  EXPECT_EQ(SectorFaultText(kBrokenSync | kEdcMismatch), "sync pattern, EDC");
  EXPECT_EQ(SectorFaultText(kWrongMode | kSubheaderMismatch | kIncompleteSector),
            "mode byte, subheader copies differ, incomplete sector");
}

}  // namespace
}  // namespace splicery
