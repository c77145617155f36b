// `splicery-cli verify` over Video CD streams ffmpeg and vcdimager made,
// which keep to their clock, and over copies of one with a single fault put
// in: each is told, by its kind, and the exit status says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "corpus_sources.h"
#include "external_tools.h"
#include "mpeg/pack_header.h"
#include "mpeg/pack_packets.h"
#include "mpeg/packet_header.h"
#include "mpeg/video_header_fields.h"
#include "whole_file.h"

namespace splicery::corpus {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Crafts stream bytes in memory, writes them to the test's output folder and runs the command-line
// tool on the result, judging it by exit status and report text. Nearly all the edits go through
// ForEachPack, which hands a callback each pack in place; the vbv_delay and buffer bound edits
// search for start codes instead, and a few table entries insert bytes. The fault table pairs an
// edit with the words its report must hold. The remaining tests are the counterpart: streams that
// must pass, among them one stripped of its first stamps and several cuts of a freshly multiplexed
// one.
constexpr int kNotConformant = 5;

// Calls `visit` with each pack of a stream made of whole packs, and where it starts.
void ForEachPack(Bytes& stream, const std::function<void(std::span<std::uint8_t>, const PackSpan&)>& visit) {
  // The spans point into the vector's own storage, so a visitor may overwrite bytes but must not
  // grow or shrink the stream.
  for (std::size_t at = 0; at + 4 <= stream.size();) {
    const std::span<std::uint8_t> rest(stream.data() + at, stream.size() - at);
    const std::optional<PackSpan> pack = ParsePack(rest, false, true);
    // Bytes that parse as no pack, such as an end code or stray zeros, are stepped over one at a
    // time. The zero size test keeps the loop from standing still.
    if (!pack || pack->size == 0) {
      ++at;
      continue;
    }
    visit(rest.first(pack->size), *pack);
    // The size was taken before the visitor ran, so an edit to the pack's header does not change
    // where the next one is looked for.
    at += pack->size;
  }
}

// Moves the time stamps of the packets of streams `code` matches by `ticks`.
void ShiftStamps(Bytes& stream, std::uint8_t mask, std::uint8_t code, std::int64_t ticks) {
  // The mask picks a family of streams: 0xF0 with 0xE0 takes E0 to EF, every video stream, and
  // 0xE0 with 0xC0 takes C0 to DF, every audio stream.
  ForEachPack(stream, [&](std::span<std::uint8_t> pack, const PackSpan& layout) {
    for (const PacketSpan& packet : layout.packets) {
      if ((packet.stream_code & mask) != code || packet.stamps_size < 5) continue;
      // A stamp takes five bytes, so a packet with both a presentation and a decoding stamp has
      // ten and the loop runs twice. Moving both by the same amount keeps the distance between
      // them.
      for (std::size_t stamp = 0; stamp + 5 <= packet.stamps_size; stamp += 5) {
        std::uint8_t* at = pack.data() + packet.stamps_offset + stamp;
        const std::uint64_t old = TimeStampOf(std::span<const std::uint8_t, 5>(at, 5));
        // The top four bits of the first byte tell which kind of stamp this is and are carried
        // over. The sum is made in signed numbers because the ticks may be negative: a stamp of
        // 20000 moved by -15000 becomes 5000.
        const auto moved =
            TimeStampBytes(at[0] >> 4, static_cast<std::uint64_t>(static_cast<std::int64_t>(old) + ticks));
        std::copy(moved.begin(), moved.end(), at);
      }
    }
  });
}

// Rewrites every pack's clock reference as an even count from zero: with a step of 1100 the packs
// read 0, 1100, 2200 and so on. At 90 kHz that sends a 2324-byte pack every 12.2 ms, about 190,000
// bytes a second, where a Video CD's 75 sectors a second allow 1200 ticks each.
void StepClock(Bytes& stream, std::uint64_t step) {
  std::uint64_t next = 0;
  ForEachPack(stream, [&](std::span<std::uint8_t> pack, const PackSpan&) {
    const std::optional<PackHeader> header = ParsePackHeader(pack);
    SetPackClockReference(pack, *header, next);
    next += step;
  });
}

// Writes the 22-bit rate, in units of 50 bytes a second, into an MPEG-1 pack header, where it
// follows the start code and five clock bytes. The first and last bits of the three bytes are
// markers and must stay set. A rate of 3000 gives 80 17 71. The clock references are left alone,
// so they then run ahead of the rate the header states.
void SetMuxRate(Bytes& stream, std::uint32_t rate) {
  ForEachPack(stream, [&](std::span<std::uint8_t> pack, const PackSpan&) {
    pack[9] = static_cast<std::uint8_t>(0x80 | rate >> 15);
    pack[10] = static_cast<std::uint8_t>(rate >> 7);
    pack[11] = static_cast<std::uint8_t>(rate << 1 | 1);
  });
}

// Counts packs from zero, so number 10 is the eleventh. The count must rise for every pack
// visited, which is why it is stepped inside the test that returns early.
void SetOnePacksMuxRate(Bytes& stream, std::size_t number, std::uint32_t rate) {
  std::size_t count = 0;
  ForEachPack(stream, [&](std::span<std::uint8_t> pack, const PackSpan&) {
    if (count++ != number) return;
    pack[9] = static_cast<std::uint8_t>(0x80 | rate >> 15);
    pack[10] = static_cast<std::uint8_t>(rate >> 7);
    pack[11] = static_cast<std::uint8_t>(rate << 1 | 1);
  });
}

// Sets the vbv_delay of the stream's `number`th picture header as the file holds it.
void SetVbvDelay(Bytes& stream, std::size_t number, std::uint16_t delay) {
  const Bytes picture_code{0x00, 0x00, 0x01, 0x00};
  auto at = stream.begin();
  // Stepping the iterator one byte past each match lets the next search find the following header
  // and not the same one again. With number 0 the first match is edited.
  for (std::size_t found = 0; found <= number; ++found, ++at) {
    at = std::search(at, stream.end(), picture_code.begin(), picture_code.end());
    // Stops before the end iterator is dereferenced when the stream has too few pictures. The
    // assertion returns from the function, so this helper has to be void.
    ASSERT_NE(at, stream.end());
    if (found == number) {
      SetPictureVbvDelay(std::span<std::uint8_t>(&*at, static_cast<std::size_t>(stream.end() - at)), delay);
    }
  }
}

// Gives the audio stream's entry of every system header a buffer bound of `bytes` (a multiple of 128).
void SetAudioBound(Bytes& stream, std::uint32_t bytes) {
  const Bytes system_header{0x00, 0x00, 0x01, 0xBB};
  for (auto at = std::search(stream.begin(), stream.end(), system_header.begin(), system_header.end());
       at != stream.end(); at = std::search(at + 4, stream.end(), system_header.begin(), system_header.end())) {
    const std::size_t length = static_cast<std::size_t>(at[4]) << 8 | at[5];
    // Entries of three bytes start at offset 12, after the start code, the length and six bytes of
    // fixed fields. The length does not count the first six bytes, hence the 6 added to it.
    for (std::size_t entry = 12; entry + 3 <= 6 + length; entry += 3) {
      if (at[static_cast<std::ptrdiff_t>(entry)] != 0xC0) continue;
      // The two top bits are fixed ones and the scale bit below them stays clear, which means
      // units of 128 bytes. A bound of 8192 is 64 units and is written as C0 40.
      at[static_cast<std::ptrdiff_t>(entry + 1)] = static_cast<std::uint8_t>(0xC0 | (bytes / 128) >> 8);
      at[static_cast<std::ptrdiff_t>(entry + 2)] = static_cast<std::uint8_t>(bytes / 128);
    }
  }
}

// One way to spoil a good stream. The name becomes part of the test's name, so it has to be unique
// and made of letters and digits.
struct Fault {
  const char* name;
  std::function<void(Bytes&)> edit;
  const char* told;  // a line of the report holds this
};

// GoogleTest finds this by argument lookup and prints the name in place of the struct's raw bytes.
void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

// One edit may break several rules, so two entries share the same clock step and look for
// different findings. Stamp shifts are in 90 kHz ticks: -15000 asks for pictures 167 ms sooner,
// 9000 holds them 100 ms longer. The delay 0xFFFE is the largest that still counts as one, since
// 0xFFFF means none is given.
const Fault kFaults[] = {
    {"ClockStepsFasterThanItsMuxRate", [](Bytes& s) { StepClock(s, 1100); }, "faster than the mux rate"},
    {"BuffersFillWhenTheClockRuns", [](Bytes& s) { StepClock(s, 1100); }, "buffer overflow at offset"},
    {"MuxRateFieldTooLow", [](Bytes& s) { SetMuxRate(s, 3000); }, "faster than the mux rate"},
    {"PicturesDecodedTooSoon", [](Bytes& s) { ShiftStamps(s, 0xF0, 0xE0, -15000); }, "late at offset"},
    {"PicturesWaitTooLong", [](Bytes& s) { ShiftStamps(s, 0xF0, 0xE0, 9000); }, "buffer overflow at offset"},
    {"AudioWaitsTooLong", [](Bytes& s) { ShiftStamps(s, 0xE0, 0xC0, 2351); }, "stream C0"},
    {"TwoStreamsOneAfterTheOther",
     [](Bytes& s) {
       // The copy is needed because inserting a vector's own range into itself is not allowed.
       const Bytes copy = s;
       s.insert(s.end(), copy.begin(), copy.end());
     },
     "clock goes back"},
    {"EndCodeInside",
     [](Bytes& s) {
       const Bytes end_code{0x00, 0x00, 0x01, 0xB9};
       // Ten packs of 2324 bytes in, so the code falls between two packs and splits neither.
       s.insert(s.begin() + 2324 * 10, end_code.begin(), end_code.end());
     },
     "end code before the last pack"},
    {"PictureWaitsLongerThanItsBufferHolds", [](Bytes& s) { SetVbvDelay(s, 3, 0xFFFE); },
     "vbv_delay over the video buffer"},
    {"PictureNotWholeAtItsVbvDelay", [](Bytes& s) { SetVbvDelay(s, 0, 10); }, "picture not whole at its vbv_delay"},
    {"VideoCdPackOfAnotherMuxRate", [](Bytes& s) { SetOnePacksMuxRate(s, 10, 3000); },
     "Video CD pack of another mux rate"},
    {"VideoCdPackOfAnotherSize", [](Bytes& s) { s.insert(s.begin() + 2324 * 6, 10, std::uint8_t{0}); },
     "Video CD pack of another size"},
    {"VideoCdAudioBoundOverTheFormats", [](Bytes& s) { SetAudioBound(s, 8192); }, "Video CD buffer bound too large"},
    {"VideoCdEndCodeAfterTheLastPack",
     [](Bytes& s) {
       const Bytes end_code{0x00, 0x00, 0x01, 0xB9};
       s.insert(s.end(), end_code.begin(), end_code.end());
     },
     "Video CD end code outside its last pack"},
};

class StreamClockFault : public ::testing::TestWithParam<Fault> {};

TEST_P(StreamClockFault, IsToldByItsKind) {
  if (const std::string reason = CorpusUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  // Read anew for each case, so one fault never carries over into the next and the shared corpus
  // file stays as it was.
  Bytes stream = ReadWholeFile<Bytes>(CorpusPath({"NtscVcd", "ntsc-vcd.mpg", false}));
  ASSERT_FALSE(stream.empty());
  GetParam().edit(stream);
  const fs::path crafted = CurrentTestOutputFolder() / "crafted.mpg";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // tool opens it.
  std::ofstream(crafted, std::ios::binary)
      .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
  const CommandResult run = RunCommand({CliPath().string(), "verify", crafted.string()});
  // The exact status is asked for, so that a run failing with any other status does not pass as a
  // finding.
  EXPECT_EQ(run.exit_status, kNotConformant) << run.out << run.err;
  EXPECT_NE(run.out.find(GetParam().told), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" violation"), std::string::npos) << run.out;
  KeepOutputFolderOnlyOnFailure();
}

INSTANTIATE_TEST_SUITE_P(Crafted, StreamClockFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// An MPEG-2 stream's PES headers may give the video's buffer size in their
// P-STD field: the model takes it, as it takes an MPEG-1 packet's.
TEST(StreamClock, TheBufferSizeOfAnMpeg2PacketsPStdFieldBounds) {
  if (const std::string reason = CorpusUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  const fs::path folder = CurrentTestOutputFolder();
  const fs::path stream = folder / "svcd.mpg";
  ASSERT_EQ(
      RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                  "testsrc2=size=480x480:rate=30000/1001:duration=2", "-target", "ntsc-svcd", "-an", stream.string()})
          .exit_status,
      0);
  // The stream passes before the edit, so the finding below can only come from the changed fields.
  const CommandResult as_made = RunCommand({CliPath().string(), "verify", stream.string()});
  EXPECT_EQ(as_made.exit_status, 0) << as_made.out;
  // The fields in every video packet that has one, set to 64 KiB (units of 1024 bytes).
  Bytes bytes = ReadWholeFile<Bytes>(stream);
  std::size_t fields = 0;
  ForEachPack(bytes, [&](std::span<std::uint8_t> pack, const PackSpan& layout) {
    for (const PacketSpan& packet : layout.packets) {
      // An offset of zero marks a packet without the field.
      if (packet.stream_code != 0xE0 || packet.buffer_field_offset == 0) continue;
      // 0x60 holds the fixed bits 01, a scale bit set for units of 1024 bytes and five high size
      // bits of zero. With 64 in the next byte the size is 64 * 1024 = 65,536, the number the
      // report must name.
      pack[packet.buffer_field_offset] = 0x60;
      pack[packet.buffer_field_offset + 1] = 64;
      ++fields;
    }
  });
  // Without a field to edit, the crafted file would equal the source and the test would prove
  // nothing.
  ASSERT_GT(fields, 0u) << "ffmpeg's MPEG-2 packets carry a P-STD field";
  const fs::path crafted = folder / "crafted.mpg";
  std::ofstream(crafted, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const CommandResult run = RunCommand({CliPath().string(), "verify", crafted.string()});
  EXPECT_EQ(run.exit_status, kNotConformant) << run.out;
  EXPECT_NE(run.out.find("of 65,536 bytes"), std::string::npos) << run.out;
  KeepOutputFolderOnlyOnFailure();
}

// The stamps of the first video packet taken out, its header as long as before:
// its pictures decode a period apart up to the next stamp, in time.
void UnstampFirstVideoPacket(Bytes& stream) {
  bool done = false;
  ForEachPack(stream, [&](std::span<std::uint8_t> pack, const PackSpan& layout) {
    for (const PacketSpan& packet : layout.packets) {
      // ForEachPack cannot be stopped early, so the flag makes later packets pass untouched.
      // MPEG-2 packets are left out because the filling below is MPEG-1 header syntax.
      if (done || (packet.stream_code & 0xF0) != 0xE0 || packet.stamps_size < 5 || packet.mpeg2) continue;
      std::uint8_t* stamps = pack.data() + packet.stamps_offset;
      // In an MPEG-1 packet header FF is stuffing and 0F says that no stamps follow. Ten stamp
      // bytes become nine FF and one 0F, so the payload stays where it was and no length needs
      // mending.
      std::fill(stamps, stamps + packet.stamps_size - 1, 0xFF);
      stamps[packet.stamps_size - 1] = 0x0F;
      done = true;
    }
  });
}

TEST(StreamClock, PicturesBeforeTheFirstStampAreTimedBackFromIt) {
  if (const std::string reason = CorpusUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  Bytes stream = ReadWholeFile<Bytes>(CorpusPath({"NtscVcd", "ntsc-vcd.mpg", false}));
  UnstampFirstVideoPacket(stream);
  const fs::path crafted = CurrentTestOutputFolder() / "unstamped.mpg";
  std::ofstream(crafted, std::ios::binary)
      .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
  const CommandResult run = RunCommand({CliPath().string(), "verify", crafted.string()});
  EXPECT_EQ(run.exit_status, 0) << run.out << run.err;
  // Searching backwards from position 0 matches only at the start of the report. The count shows
  // that the pictures left without a stamp are still counted.
  EXPECT_EQ(run.out.rfind("Conformant: 120 pictures", 0), 0u) << run.out;
  KeepOutputFolderOnlyOnFailure();
}

class ConformantSource : public ::testing::TestWithParam<CorpusSource> {};

// What ffmpeg's Video CD targets and vcdimager's tracks hold keeps to its clock.
TEST_P(ConformantSource, VerifiesClean) {
  if (const std::string reason = CorpusUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  const CommandResult run = RunCommand({CliPath().string(), "verify", CorpusPath(GetParam()).string()});
  EXPECT_EQ(run.exit_status, 0) << run.out << run.err;
  EXPECT_EQ(run.out.rfind("Conformant: ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("buffer peak "), std::string::npos) << run.out;
}

// The last entry is a disc image, so the same checks also cover a stream read out of raw sectors.
INSTANTIATE_TEST_SUITE_P(Corpus, ConformantSource,
                         ::testing::Values(CorpusSource{"NtscVcd", "ntsc-vcd.mpg", false},
                                           CorpusSource{"PalVcd", "pal-vcd.mpg", false},
                                           CorpusSource{"OpenGroupsWithB", "bframes.mpg", false},
                                           CorpusSource{"VideoCdDat", "MPEGAV/AVSEQ01.DAT", true}),
                         [](const auto& info) { return info.param.name; });

// A Video CD stream from mjpegtools' mplex, a multiplexer built on this model,
// keeps to its clock; so do an exact cut of it and its ranges kept in any order.
TEST(StreamClock, MplexVideoCdStreamAndItsCutsVerifyClean) {
  if (const std::string reason = CorpusUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
  if (!ToolAvailable("mplex")) GTEST_SKIP() << "mplex is not installed";
  const fs::path folder = CurrentTestOutputFolder();
  const fs::path video = folder / "video.m1v";
  const fs::path audio = folder / "audio.mp2";
  const fs::path stream = folder / "mplex.mpg";
  // The later format option overrides the container the target would choose, leaving a bare video
  // stream for mplex to multiplex.
  ASSERT_EQ(RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                        "testsrc2=size=352x240:rate=30000/1001:duration=4", "-target", "ntsc-vcd", "-f", "mpeg1video",
                        video.string()})
                .exit_status,
            0);
  ASSERT_EQ(RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                        "sine=frequency=440:duration=4:sample_rate=44100", "-c:a", "mp2", "-b:a", "224k", "-ac", "2",
                        audio.string()})
                .exit_status,
            0);
  ASSERT_EQ(
      RunCommand({"mplex", "-v", "0", "-f", "1", "-o", stream.string(), video.string(), audio.string()}).exit_status,
      0);
  const struct {
    const char* name;
    std::vector<std::string> cut;  // none: the stream itself
  } cases[] = {
      {"the stream", {}},
      {"an exact cut", {"--exact", "--start", "20", "--end", "80"}},
      {"ranges kept in order", {"--keep", "20-50", "--keep", "70-110"}},
      // The later range starts with the stream's first pictures, which it
      // gave the most lead: the seam has to send sooner than the sources did.
      {"ranges kept in another order", {"--keep", "50-90", "--keep", "15-45"}},
      {"a range from the start after another", {"--keep", "60-100", "--keep", "10-40"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path checked = stream;
    if (!c.cut.empty()) {
      // Each case writes over the cut of the one before, so after a failure the folder holds the
      // cut made last.
      checked = folder / "cut.mpg";
      std::vector<std::string> command = {CliPath().string(), "cut", stream.string(), checked.string()};
      command.insert(command.end(), c.cut.begin(), c.cut.end());
      const CommandResult cut = RunCommand(command);
      ASSERT_EQ(cut.exit_status, 0) << cut.out << cut.err;
    }
    const CommandResult run = RunCommand({CliPath().string(), "verify", checked.string()});
    EXPECT_EQ(run.exit_status, 0) << run.out << run.err;
    EXPECT_EQ(run.out.rfind("Conformant: ", 0), 0u) << run.out;
  }
  KeepOutputFolderOnlyOnFailure();
}

}  // namespace
}  // namespace splicery::corpus
