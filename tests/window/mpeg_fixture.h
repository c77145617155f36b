// The shared byte fixtures as the window's tests use them: Qt byte arrays
// and file names.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include "stream_fixture.h"

using splicery::fixture::StreamShape;

// The explicit size keeps zero bytes, and the constructor copies the data, so the result outlives
// the temporary arrays that the helpers below pass in.
inline QByteArray ToQByteArray(const splicery::fixture::Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

inline QByteArray PlainStream(const StreamShape& shape) {
  return ToQByteArray(splicery::fixture::ShapedPlainStream(shape));
}
inline QByteArray PlainStreamOfFrames(int frames) {
  return ToQByteArray(splicery::fixture::PlainStreamOfFrames(frames));
}
inline QByteArray DatFile(const StreamShape& shape) { return ToQByteArray(splicery::fixture::ShapedDatFile(shape)); }

inline QByteArray UserDataOf(const QByteArray& dat) {
  return ToQByteArray(splicery::fixture::UserDataOf(splicery::fixture::Bytes(dat.begin(), dat.end())));
}

// Built during static initialisation, so an initialiser in another source file must not rely on it
// being filled yet.
inline const QByteArray kEndCode = ToQByteArray(splicery::fixture::EndCode());

// A file that cannot be opened gives the same empty array as an empty file.
inline QByteArray ReadWhole(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Existing content is dropped first; a failed open writes nothing and reports nothing.
inline void WriteWhole(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}
