/*
 * Judges the source and target named on the page and says what is wrong with either. The
 * constructor looks at the disk once and keeps both answers, so a later change to the files or
 * names needs a new verdict. An empty name has no problem text, yet still keeps AllowsNext false.
 */
#include "rules/path_verdict.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "disc/disc_image.h"

namespace {

std::filesystem::path NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// One file under two names (a link, a folder named twice) is the same file.
bool SameFile(const QString& first, const QString& second) {
  std::error_code error;
  // The overload with an error code does not throw; a path that cannot be examined, such as a
  // target not yet created, counts as a different file.
  return std::filesystem::equivalent(NativePath(first), NativePath(second), error) && !error;
}

}  // namespace

PathVerdict::PathVerdict(const QString& source, std::optional<int> track, const QString& target)
    : both_named_(!source.isEmpty() && !target.isEmpty()),
      source_problem_(ProblemOfSource(source, track)),
      target_problem_(ProblemOfTarget(target, source)) {}

bool PathVerdict::AllowsNext() const { return both_named_ && source_problem_.isEmpty() && target_problem_.isEmpty(); }

QString PathVerdict::ProblemOfSource(const QString& source, std::optional<int> track) {
  if (source.isEmpty()) return {};
  const QFileInfo file(source);
  if (file.isDir()) return QStringLiteral("A folder, not a file");
  if (!file.exists()) return QStringLiteral("No such file");
  if (!file.isReadable()) return QStringLiteral("Cannot be read");
  // Only asked when no track was given; with a track number a disc image is accepted.
  if (!track && splicery::LooksLikeDiscImage(NativePath(source).string())) {
    return QStringLiteral("A disc image: add \", track N\"");
  }
  return {};
}

// A new target needs only a folder it can be written into.
QString PathVerdict::ProblemOfTarget(const QString& target, const QString& source) {
  if (target.isEmpty()) return {};
  const QFileInfo file(target);
  if (file.isDir()) return QStringLiteral("A folder, not a file");
  // Comes before the writable test, because an existing source that can be written would otherwise
  // pass as a target.
  if (!source.isEmpty() && SameFile(source, target)) return QStringLiteral("The target is the source");
  if (file.exists()) return file.isWritable() ? QString() : QStringLiteral("Cannot be written");
  const QFileInfo folder(file.absolutePath());
  if (!folder.isDir()) return QStringLiteral("No such folder");
  if (!folder.isWritable()) return QStringLiteral("Cannot be written");
  return {};
}
