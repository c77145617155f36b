#include "jobs/cut_list_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <filesystem>

#include "join/cut_list.h"

std::variant<splicery::EditList, QString> ReadCutListFile(const QString& file_name) {
  QFile file(file_name);
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("%1: %2").arg(file_name, file.errorString());
  const QByteArray text = file.readAll();
  // Relative paths in the list are relative to its own folder.
  const std::filesystem::path folder(QFile::encodeName(QFileInfo(file_name).absolutePath()).toStdString());
  std::variant<splicery::EditList, splicery::CutListFault> read =
      splicery::ParseCutList(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), folder);
  if (auto* list = std::get_if<splicery::EditList>(&read)) return std::move(*list);
  const auto& fault = std::get<splicery::CutListFault>(read);
  // The message names the line already.
  return QStringLiteral("%1: %2").arg(file_name, QString::fromStdString(fault.message));
}

// Saved whole or not at all: a failed save leaves the old list as it was.
std::optional<QString> WriteCutListFile(const QString& file_name, const splicery::EditList& list) {
  QSaveFile file(file_name);
  const std::string text = splicery::CutListText(list);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
      !file.commit()) {
    return QStringLiteral("%1: %2").arg(file_name, file.errorString());
  }
  return std::nullopt;
}
