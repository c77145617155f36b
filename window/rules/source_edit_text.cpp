/*
 * Turns a named source into the edit's text, and a text back into a source.
 */
#include "rules/source_edit_text.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString SourceEditText(const NamedSource& source) {
  if (!source.track) return source.path;
  return QStringLiteral("%1, track %2").arg(QFileInfo(source.path).fileName()).arg(*source.track);
}

NamedSource TypedSource(const QString& text, const NamedSource& chosen) {
  // A track's text lacks the folder, so an unchanged text must give back `chosen` itself, with its
  // full path.
  if (text == SourceEditText(chosen)) return chosen;
  // Tracks 1 to 99 match, without a leading zero; ", track 100" stays part of the path.
  static const QRegularExpression track_suffix(QStringLiteral("^(.+), track ([1-9][0-9]?)$"));
  const QRegularExpressionMatch match = track_suffix.match(text);
  NamedSource typed{text, std::nullopt};
  if (match.hasMatch()) typed = {match.captured(1), match.captured(2).toInt()};
  const bool bare_name = !typed.path.isEmpty() && !typed.path.contains(QLatin1Char('/'));
  if (bare_name && !chosen.path.isEmpty()) typed.path = QFileInfo(chosen.path).dir().filePath(typed.path);
  return typed;
}
