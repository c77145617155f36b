#include "faithful/source_analysis.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "disc/cd_sector.h"
#include "faithful/find_pattern.h"
#include "faithful/source_layout.h"
#include "faithful/source_reader.h"
#include "mpeg/start_code_scanner.h"
#include "mpeg/stream_syntax.h"
#include "numbers/extended_real.h"
#include "numbers/number_text.h"

namespace splicery {

namespace {

// A sync pattern is looked for only where a whole one fits in the first block.
constexpr int kSyncCandidates = 2988;

Extended FrameRateOf(int code) {
  // Codes beyond the table are reserved; they give no rate.
  return code < static_cast<int>(kFrameRateTable.size()) ? kFrameRateTable[code] : 0.0f;
}

class Analysis {
 public:
  Analysis(std::unique_ptr<ByteSource>& source, SourceReader& reader, SourceFacts& facts, EngineHost& host)
      : source_(source), reader_(reader), facts_(facts), host_(host) {}

  EngineStatus Run() {
    const int whole_block = SourceReader::kBufferSize;
    if (static_cast<int>(reader_.ReadAt(0, whole_block).size()) < whole_block) {
      return Fail("[ERROR] Can't read SOURCE file!", EngineStatus::SourceTooShort);
    }
    SourceLayout layout = PlainLayout();
    // Where the block in the buffer ends in the file: the next block starts from here.
    std::int64_t block_end = whole_block;
    const int sync =
        FindPattern(reader_.Contents().data(), kSyncCandidates, kCdSyncPattern.data(), kCdSyncPattern.size());
    if (sync == -1) {
      Log("[INFO] SOURCE fle is not DAT format");
      facts_.IsDat = 0;
    } else {
      facts_.DatDataStart = sync;
      Log("[INFO] SOURCE file is DAT format.");
      layout = RawSectorLayout(sync);
      // The first sector's user data, however much of it there is: the scan
      // looks at a whole block's worth of the buffer either way.
      const std::int64_t user_data = sync + layout.sector_lead;
      block_end = user_data + static_cast<std::int64_t>(reader_.ReadAt(user_data, layout.block_size).size());
      facts_.IsDat = 1;
    }

    facts_.SysHeaderPos = -1;
    for (;;) {
      ScanBlock(block_end - layout.block_size, layout.block_size);
      const std::int64_t next = block_end + layout.block_gap;
      // The next block must be whole even when this one completed the search.
      if (static_cast<int>(reader_.ReadAt(next, layout.block_size).size()) < layout.block_size) {
        return Fail("[ERROR] Not a regular MPEG file. Abort", EngineStatus::NotMpeg);
      }
      block_end = next + layout.block_size;
      if (seen_pack_ && seen_sequence_) break;
    }
    if (!seen_system_) Log("[WARN] Can't find SYSTEM HEADER");
    return EngineStatus::Completed;
  }

 private:
  void Log(const std::string& line) { host_.AppendLogLine(LogKind::Analysis, line); }

  EngineStatus Fail(const std::string& line, EngineStatus status) {
    Log(line);
    source_.reset();
    return status;
  }

  // A header is taken only when every byte its case reads lies in the block.
  void ScanBlock(std::int64_t block_start, int block_size) {
    const std::uint8_t* block = reader_.Contents().data();
    const std::span<const std::uint8_t> bytes(block, static_cast<std::size_t>(std::max(block_size, 0)));
    ForEachStartCode(bytes, [&](std::size_t at, std::uint8_t code) {
      const int i = static_cast<int>(at);
      const std::uint8_t* header = block + i;
      const int room = block_size - i;
      const auto position = static_cast<std::int32_t>(block_start + i);
      switch (code) {
        case kPackCode:
          if (!seen_pack_ && room >= kPackHeaderSize) TakePackHeader(header, position);
          break;
        case kSystemHeaderCode:
          if (!seen_system_ && room >= kSystemHeaderFixedSize) TakeSystemHeader(header, position);
          break;
        case kSequenceHeaderCode:
          if (!seen_sequence_ && room >= kSequenceHeaderFieldsSize) TakeSequenceHeader(header);
          break;
        default:
          break;
      }
    });
  }

  void TakePackHeader(const std::uint8_t* header, std::int32_t position) {
    seen_pack_ = true;
    facts_.FirstPackPos = position;
    facts_.MuxRate = MuxRateOf(header);
    // Kilobytes per second: the mux rate counts units of 50 bytes per second.
    Log("[INFO] Data Rate: " + RealText(Divide(Multiply(facts_.MuxRate, 50), 1024)));
  }

  void TakeSystemHeader(const std::uint8_t* header, std::int32_t position) {
    seen_system_ = true;
    facts_.SysHeaderPos = position;
    facts_.SysHeaderLength = LengthFieldOf(header);
  }

  void TakeSequenceHeader(const std::uint8_t* header) {
    seen_sequence_ = true;
    facts_.VideoWidth = WidthOf(header);
    facts_.VideoHeight = HeightOf(header);
    facts_.AspectCode = AspectCodeOf(header);
    facts_.FrameRateCode = RateCodeOf(header);
    Log("[INFO] Video Width: " + IntegerText(facts_.VideoWidth) + ", Video Height: " + IntegerText(facts_.VideoHeight));

    const Extended rate = FrameRateOf(facts_.FrameRateCode);
    Log("[INFO] Aspect MInfo.ratio: " + RealText(kAspectRatioTable[facts_.AspectCode]) +
        ", Frame Rate: " + RealText(rate).substr(0, 5));
    // The stream lasts SourceSize / (MuxRate * 50) seconds.
    facts_.TotalFrames = Truncate(Multiply(Divide(Multiply(facts_.SourceSize, rate), facts_.MuxRate), kOneFiftieth));
    Log("[INFO] Total Frames: " + IntegerText(facts_.TotalFrames));
  }

  std::unique_ptr<ByteSource>& source_;
  SourceReader& reader_;
  SourceFacts& facts_;
  EngineHost& host_;
  bool seen_pack_ = false;
  bool seen_system_ = false;
  bool seen_sequence_ = false;
};

}  // namespace

EngineStatus AnalyzeSource(std::unique_ptr<ByteSource>& source, SourceFacts& facts, EngineHost& host) {
  const std::int64_t size = source->Size();
  if (size > std::numeric_limits<std::int32_t>::max()) {
    host.AppendLogLine(LogKind::Analysis, "[ERROR] SOURCE file is too large!");
    source.reset();
    return EngineStatus::SourceTooLarge;
  }
  facts.SourceSize = static_cast<std::int32_t>(size < 0 ? 0 : size);
  host.AppendLogLine(LogKind::Analysis, "[INFO] File size: " + IntegerText(facts.SourceSize) + " bytes");

  const std::unique_ptr<SourceReader> reader = SourceReader::Take(*source);
  if (!reader) {
    host.AppendLogLine(LogKind::Analysis, "[ERROR] Not enough memory!");
    source.reset();
    return EngineStatus::NotEnoughMemory;
  }
  return Analysis(source, *reader, facts, host).Run();
}

}  // namespace splicery
