// Small MPEG-1 sources for the window's tests: a plain system stream of
// whole packs, and the same packs in the raw sectors of a Video CD DAT file.
#pragma once

#include <QByteArray>
#include <QString>

struct StreamShape {
  int packs = 40;
  int mux_rate = 3528;  // units of 50 bytes per second, as on a Video CD
  int rate_code = 4;    // 29.97 pictures per second
  int intra_every = 4;  // every fourth pack starts an intra-coded picture
};

// Packs of 2048 bytes; the first holds the system and sequence headers.
QByteArray PlainStream(const StreamShape& shape);

// A plain stream whose analysis counts exactly `frames` frames: 25 pictures
// a second and a size half a frame above `frames` at a small mux rate.
QByteArray PlainStreamOfFrames(int frames);

// A RIFF/CDXA header, then one 2352-byte raw sector per pack of 2324 bytes.
QByteArray DatFile(const StreamShape& shape);

// The user data of every sector of a DAT file made by DatFile.
QByteArray UserDataOf(const QByteArray& dat);

inline const QByteArray kEndCode("\x00\x00\x01\xB9", 4);

QByteArray ReadWhole(const QString& path);
void WriteWhole(const QString& path, const QByteArray& bytes);
