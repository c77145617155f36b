#include "index_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "frame_time_text.h"
#include "png_writer.h"
#include "stream_layout.h"

namespace splicery {

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 3;
constexpr int kExitUsage = 64;

constexpr const char* kIndexUsage =
    "Usage:\n"
    "  splicery-cli frames SOURCE\n"
    "  splicery-cli preview SOURCE FRAME OUT.png\n";

constexpr std::size_t kCdxaHeaderSize = 44;

// A source opened for reading, closed with its owner.
class SourceFile {
 public:
  explicit SourceFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~SourceFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

std::string TimeOf(const PictureIndex& index, std::int64_t number) {
  const std::optional<PictureRate> rate =
      index.sequence_headers.empty() ? std::nullopt : PictureRateOfCode(index.sequence_headers.front().rate_code);
  return rate ? FrameTimeText(number, *rate) : "?";
}

int ListFrames(const PictureIndex& index) {
  std::array<std::int64_t, 4> counts{};
  for (std::size_t n = 0; n < index.pictures.size(); ++n) {
    const PictureEntry& picture = index.pictures[n];
    ++counts[static_cast<std::size_t>(picture.Type())];
    std::printf("%zu %c %s %lld %lld\n", n, PictureTypeLetter(picture.Type()),
                TimeOf(index, static_cast<std::int64_t>(n)).c_str(), static_cast<long long>(picture.CutStart()),
                static_cast<long long>(picture.PictureOffset()));
  }
  std::printf("Pictures: %zu (I %lld, P %lld, B %lld), GOPs: %zu, sequence headers: %zu%s%s\n", index.pictures.size(),
              static_cast<long long>(counts[1]), static_cast<long long>(counts[2]), static_cast<long long>(counts[3]),
              index.gops.size(), index.sequence_headers.size(),
              index.note.empty() ? "" : "; partial: ", index.note.c_str());
  return kExitDone;
}

int Preview(int fd, const StreamGeometry& geometry, const PictureIndex& index, const std::string& frame_text,
            const std::string& path) {
  std::int64_t frame = 0;
  const char* end = frame_text.data() + frame_text.size();
  const auto [stop, error] = std::from_chars(frame_text.data(), end, frame);
  if (error != std::errc() || stop != end || frame < 0) {
    std::fprintf(stderr, "[ERROR] Not a frame number: %s\n", frame_text.c_str());
    return kExitUsage;
  }
  const std::optional<std::uint32_t> number = PreviewPictureForFrame(index, geometry, frame);
  if (!number) {
    std::fprintf(stderr, "[ERROR] No intra-coded picture at or after frame %lld\n", static_cast<long long>(frame));
    return kExitFailed;
  }
  const std::string failure = WritePreview(fd, geometry, index, *number, path);
  if (!failure.empty()) {
    std::fprintf(stderr, "[ERROR] Preview: %s\n", failure.c_str());
    return kExitFailed;
  }
  std::printf("[INFO] Preview: picture %u (%c, %s)\n", *number, PictureTypeLetter(index.pictures[*number].Type()),
              TimeOf(index, *number).c_str());
  return kExitDone;
}

}  // namespace

StreamGeometry DetectStreamGeometry(int fd) {
  StreamGeometry geometry;
  struct stat status {};
  if (::fstat(fd, &status) != 0) return geometry;
  geometry.size = status.st_size;
  std::array<std::uint8_t, kCdxaHeaderSize + kCdSyncPattern.size()> head{};
  const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
  if (got < static_cast<ssize_t>(kCdSyncPattern.size())) return geometry;
  const auto sync_at = [&](std::size_t at) {
    return static_cast<std::size_t>(got) >= at + kCdSyncPattern.size() &&
           std::memcmp(head.data() + at, kCdSyncPattern.data(), kCdSyncPattern.size()) == 0;
  };
  const bool riff =
      std::memcmp(head.data(), "RIFF", 4) == 0 && got >= 12 && std::memcmp(head.data() + 8, "CDXA", 4) == 0;
  if (riff && sync_at(kCdxaHeaderSize)) {
    geometry.raw_sectors = true;
    geometry.first_sector_offset = kCdxaHeaderSize;
  } else if (sync_at(0)) {
    geometry.raw_sectors = true;
  }
  return geometry;
}

std::optional<std::uint32_t> PreviewPictureForFrame(const PictureIndex& index, const StreamGeometry& geometry,
                                                    std::int64_t frame) {
  if (index.pictures.empty()) return std::nullopt;
  const std::int64_t count = static_cast<std::int64_t>(index.pictures.size());
  const std::int64_t estimated = std::min(frame, count) * geometry.size / count;
  for (std::size_t n = 0; n < index.pictures.size(); ++n) {
    const PictureEntry& picture = index.pictures[n];
    if (picture.Type() == PictureCodingType::Intra && picture.CutStart() >= estimated) {
      return static_cast<std::uint32_t>(n);
    }
  }
  return std::nullopt;
}

std::optional<int> RunIndexCommand(const std::vector<std::string>& args) {
  if (args.empty() || (args[0] != "frames" && args[0] != "preview")) return std::nullopt;
  const bool frames = args[0] == "frames";
  if (args.size() != (frames ? 2u : 4u)) {
    std::fputs(kIndexUsage, stderr);
    return kExitUsage;
  }
  const SourceFile source(args[1]);
  if (source.Fd() < 0) {
    std::fprintf(stderr, "[ERROR] Error reading source file: %s\n", args[1].c_str());
    return kExitFailed;
  }
  const StreamGeometry geometry = DetectStreamGeometry(source.Fd());
  const PictureIndex index = BuildPictureIndex(source.Fd(), geometry);
  if (frames) return ListFrames(index);
  return Preview(source.Fd(), geometry, index, args[2], args[3]);
}

}  // namespace splicery
