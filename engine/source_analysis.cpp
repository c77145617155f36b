/*
 * Fills the global Facts with what the engine needs to know of a source: its size, whether it is a
 * DAT file, and the fields of its first pack, system and sequence headers. AnalyzeSource measures
 * the file and takes a work buffer, then Analysis::Run decides the format and scans block by block
 * until both a pack and a sequence header are seen. Progress and errors go to the host's log. Each
 * failure closes the source, while success leaves it open at an arbitrary position.
 */
#include <cstdint>
#include <limits>
#include <string>

#include "stream_engine.h"

namespace splicery {

// One shared instance: a new analysis overwrites the facts of the last, so two sources cannot be
// analyzed at once.
SourceFacts Facts;

namespace {

constexpr int kPlainBlockSize = WorkBuffer::kSize;
// A sync pattern is looked for only where a whole one fits in the first block.
constexpr int kSyncCandidates = 2988;
// Plain blocks overlap by this much, so a header cut by a block end is seen whole in the next.
constexpr int kPlainBlockOverlap = 20;

Extended FrameRateOf(int code) {
  // Codes beyond the table are reserved; they give no rate.
  return code < static_cast<int>(kFrameRateTable.size()) ? kFrameRateTable[code] : 0.0f;
}

// The file position is part of this class's state. ScanBlock works out where its block began from
// it, so nothing may move it between a read and the scan.
class Analysis {
 public:
  Analysis(int source, EngineHost& host, WorkBuffer& buffer) : source_(source), host_(host), buffer_(buffer) {}

  EngineStatus Run() {
    // The first block must be full, so a source smaller than the work buffer is refused as too
    // short.
    if (buffer_.Read(source_, kPlainBlockSize) < kPlainBlockSize) {
      return Fail("[ERROR] Can't read SOURCE file!", EngineStatus::SourceTooShort);
    }
    int block_size = kPlainBlockSize;
    const int sync = FindPattern(buffer_.Bytes(), kSyncCandidates, kCdSyncPattern.data(), kCdSyncPattern.size());
    if (sync == -1) {
      Log("[INFO] SOURCE fle is not DAT format");
      Facts.IsDat = 0;
    } else {
      FileSeek(source_, sync + kSectorHeaderSize, SeekOrigin::Begin);
      // Taking the header size off again leaves the offset of the sync pattern itself: a sync at
      // 44 gives 44. SectorStartAtOrBefore counts sectors from here.
      Facts.DatDataStart = static_cast<std::int32_t>(FilePosition(source_) - kSectorHeaderSize);
      Log("[INFO] SOURCE file is DAT format.");
      // Replaces the block used for the sync search with the first sector's user data, so that the
      // scan sees no sector headers.
      buffer_.Read(source_, kSectorUserDataSize);
      Facts.IsDat = 1;
      block_size = kSectorUserDataSize;
    }

    // Stays at -1 when no system header turns up, which is only a warning.
    Facts.SysHeaderPos = -1;
    for (;;) {
      ScanBlock(block_size);
      // In a DAT file this skips from the end of one sector's user data to the start of the next.
      // In a plain file it steps back to make the overlap.
      FileSeek(source_, Facts.IsDat ? kSectorGapSize : -kPlainBlockOverlap, SeekOrigin::Current);
      // The next block must be whole even when this one completed the search.
      if (buffer_.Read(source_, block_size) < block_size) {
        // The source ended before both required headers were found, or before the one full block
        // that must follow them.
        return Fail("[ERROR] Not a regular MPEG file. Abort", EngineStatus::NotMpeg);
      }
      // The system header is not waited for: it is taken only if it appears in the blocks scanned
      // up to here.
      if (seen_pack_ && seen_sequence_) break;
    }
    if (!seen_system_) Log("[WARN] Can't find SYSTEM HEADER");
    return EngineStatus::Completed;
  }

 private:
  void Log(const std::string& line) { host_.AppendLogLine(LogKind::Analysis, line); }

  EngineStatus Fail(const std::string& line, EngineStatus status) {
    Log(line);
    FileClose(source_);
    return status;
  }

  // A header is taken only when every byte its case reads lies in the block.
  void ScanBlock(int block_size) {
    const std::uint8_t* block = buffer_.Bytes();
    const std::int64_t block_start = FilePosition(source_) - block_size;
    // The bound keeps the fourth byte, which tells the kind of header, inside the block.
    for (int i = 0; i + 3 < block_size; ++i) {
      if (block[i] != 0x00 || block[i + 1] != 0x00 || block[i + 2] != 0x01) continue;
      const std::uint8_t* header = block + i;
      // A header with too little room is left untaken and its flag unset, so the next overlapping
      // plain block can still supply it. The flags also keep a header seen in both blocks from
      // being taken twice.
      const int room = block_size - i;
      // An offset in the file, sector headers included for a DAT source. It fits 32 bits because
      // AnalyzeSource turns larger files away.
      const auto position = static_cast<std::int32_t>(block_start + i);
      switch (header[3]) {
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
    }
  }

  // A mux rate of 3528 means 176,400 bytes per second, logged as about 172.27.
  void TakePackHeader(const std::uint8_t* header, std::int32_t position) {
    seen_pack_ = true;
    Facts.FirstPackPos = position;
    Facts.MuxRate = MuxRateOf(header);
    // Kilobytes per second: the mux rate counts units of 50 bytes per second.
    Log("[INFO] Data Rate: " + RealText(Divide(Multiply(Facts.MuxRate, 50), 1024)));
  }

  void TakeSystemHeader(const std::uint8_t* header, std::int32_t position) {
    seen_system_ = true;
    Facts.SysHeaderPos = position;
    Facts.SysHeaderLength = LengthFieldOf(header);
  }

  // Needs SourceSize and MuxRate already in Facts, since the frame count is worked out from them.
  // With 17,643,528 bytes, a mux rate of 3528 and 25 frames per second, the stream lasts 100.02
  // seconds and the 2500.5 frames are cut to 2500.
  void TakeSequenceHeader(const std::uint8_t* header) {
    seen_sequence_ = true;
    Facts.VideoWidth = WidthOf(header);
    Facts.VideoHeight = HeightOf(header);
    Facts.AspectCode = AspectCodeOf(header);
    Facts.FrameRateCode = RateCodeOf(header);
    Log("[INFO] Video Width: " + IntegerText(Facts.VideoWidth) + ", Video Height: " + IntegerText(Facts.VideoHeight));

    const Extended rate = FrameRateOf(Facts.FrameRateCode);
    // Only the logged rate is cut to five characters; the frame count uses the full value.
    Log("[INFO] Aspect MInfo.ratio: " + RealText(kAspectRatioTable[Facts.AspectCode]) +
        ", Frame Rate: " + RealText(rate).substr(0, 5));
    // The stream lasts SourceSize / (MuxRate * 50) seconds.
    Facts.TotalFrames = Truncate(Multiply(Divide(Multiply(Facts.SourceSize, rate), Facts.MuxRate), kOneFiftieth));
    Log("[INFO] Total Frames: " + IntegerText(Facts.TotalFrames));
  }

  int source_;
  EngineHost& host_;
  WorkBuffer& buffer_;
  bool seen_pack_ = false;
  bool seen_system_ = false;
  bool seen_sequence_ = false;
};

}  // namespace

EngineStatus AnalyzeSource(int source, EngineHost& host) {
  const std::int64_t size = FileSeek(source, 0, SeekOrigin::End);
  // Offsets in Facts are 32-bit, so a source beyond 2,147,483,647 bytes is refused before anything
  // is scanned.
  if (size > std::numeric_limits<std::int32_t>::max()) {
    host.AppendLogLine(LogKind::Analysis, "[ERROR] SOURCE file is too large!");
    FileClose(source);
    return EngineStatus::SourceTooLarge;
  }
  // A failed seek counts as size zero here.
  Facts.SourceSize = static_cast<std::int32_t>(size < 0 ? 0 : size);
  host.AppendLogLine(LogKind::Analysis, "[INFO] File size: " + IntegerText(Facts.SourceSize) + " bytes");
  // Measuring left the position at the end, and Run reads from wherever the file stands.
  FileSeek(source, 0, SeekOrigin::Begin);

  const std::unique_ptr<WorkBuffer> buffer = WorkBuffer::Take();
  if (!buffer) {
    host.AppendLogLine(LogKind::Analysis, "[ERROR] Not enough memory!");
    FileClose(source);
    return EngineStatus::NotEnoughMemory;
  }
  return Analysis(source, host, *buffer).Run();
}

}  // namespace splicery
