#include "open_files.h"

#include <variant>

#include "bytes/file_source.h"
#include "disc/disc_image.h"
#include "disc/disc_track_source.h"

namespace splicery {

namespace {

// A disc image's track, with the image and its data file held as a source
// file is, so that neither can be chosen as the target and emptied.
class HeldTrackSource : public ByteSource {
 public:
  HeldTrackSource(DiscTrackSource track, FileHandle image, FileHandle data)
      : track_(std::move(track)), image_(std::move(image)), data_(std::move(data)) {}

  std::int64_t Size() const override { return track_.Size(); }
  std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into) const override {
    return track_.ReadAt(offset, into);
  }

 private:
  DiscTrackSource track_;
  FileHandle image_;
  FileHandle data_;
};

// The track a choice names, or why there is none.
std::variant<std::unique_ptr<ByteSource>, std::string> OpenTrack(const SourceChoice& choice) {
  if (!choice.track) return choice.path + " is a disc image: choose one of its tracks";
  const DiscImageOpening opened = DiscImage::Open(choice.path);
  if (!opened.image) return opened.message;
  auto track = DiscTrackSource::Open(*opened.image, *choice.track);
  if (const auto* why = std::get_if<std::string>(&track)) return *why;
  // A drive's device is not a file a target could empty: it is not held.
  const bool held = !IsDiscDevice(choice.path);
  FileHandle image = held ? FileHandle::OpenForReading(choice.path) : FileHandle();
  FileHandle data = held ? FileHandle::OpenForReading(opened.image->DataFile()) : FileHandle();
  if (held && (!image.IsOpen() || (!opened.image->DataFile().empty() && !data.IsOpen()))) {
    return "The disc image " + choice.path + " is held by another program";
  }
  return std::make_unique<HeldTrackSource>(std::move(std::get<DiscTrackSource>(track)), std::move(image),
                                           std::move(data));
}

}  // namespace

std::optional<OpenFiles> OpenSourceAndTarget(const SourceChoice& choice, const std::optional<std::string>& target_path,
                                             EngineHost& host, ExistingTarget existing) {
  OpenFiles files;
  if (LooksLikeDiscImage(choice.path)) {
    auto track = OpenTrack(choice);
    if (const auto* why = std::get_if<std::string>(&track)) {
      host.AppendLogLine(LogKind::Analysis, "[ERROR] " + *why);
      return std::nullopt;
    }
    files.source = std::move(std::get<std::unique_ptr<ByteSource>>(track));
  } else {
    files.source = FileSource::Open(choice.path);
    if (!files.source) {
      host.AppendLogLine(LogKind::Analysis, "[ERROR] Error reading source file: " + choice.path);
      return std::nullopt;
    }
  }
  if (target_path) {
    files.target = existing == ExistingTarget::Emptied ? FileHandle::Create(*target_path)
                                                       : FileHandle::CreateKeepingBytes(*target_path);
    if (!files.target.IsOpen()) {
      host.AppendLogLine(LogKind::Analysis, "[ERROR] Error writting target file: " + *target_path);
      return std::nullopt;
    }
  }
  return files;
}

}  // namespace splicery
