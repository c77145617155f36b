/*
 * Builds small MPEG-1 system streams in memory for tests, either plain or wrapped in the raw
 * sectors of a .dat file. Both kinds are made of the same packs: a pack header, a system header in
 * the first one, then one video packet with a single picture. A pack's bytes depend only on its
 * index, its size and the shape, so a test can build the same stream again and compare. Unwrapping
 * a .dat gives back its packs joined together.
 */
#include "mpeg_fixture.h"

#include <QFile>
#include <algorithm>
#include <cstdint>

namespace {

constexpr int kPlainPackSize = 2048;
constexpr int kSectorUserData = 2324;
constexpr int kRawSector = 2352;
constexpr int kRiffHeaderSize = 44;

void Put16(QByteArray& out, int value) {
  out.append(char(value >> 8));
  out.append(char(value & 0xFF));
}

void PutCode(QByteArray& out, std::uint8_t code) {
  // The length is passed because the literal begins with zero bytes, which would otherwise end the
  // string at once.
  out.append(QByteArray("\x00\x00\x01", 3));
  out.append(char(code));
}

// System clock reference and mux rate with their marker bits.
void PutPackHeader(QByteArray& out, int index, int mux_rate) {
  PutCode(out, 0xBA);
  // 1200 ticks of the 90 kHz clock a pack, thus 75 packs a second.
  const std::uint64_t scr = 1200u * static_cast<std::uint64_t>(index);
  out.append(char(0x21 | ((scr >> 29) & 0x0E)));
  out.append(char((scr >> 22) & 0xFF));
  out.append(char(((scr >> 14) & 0xFE) | 1));
  out.append(char((scr >> 7) & 0xFF));
  out.append(char(((scr << 1) & 0xFE) | 1));
  // A 22-bit rate between two marker bits, 24 bits in all.
  const std::uint32_t mux = (1u << 23) | (static_cast<std::uint32_t>(mux_rate) << 1) | 1u;
  out.append(char(mux >> 16));
  out.append(char((mux >> 8) & 0xFF));
  out.append(char(mux & 0xFF));
}

void PutSystemHeader(QByteArray& out, int mux_rate) {
  PutCode(out, 0xBB);
  // Counts the bytes after this field: three for the rate and six more below.
  Put16(out, 9);
  const std::uint32_t bound = (1u << 23) | (static_cast<std::uint32_t>(mux_rate) << 1) | 1u;
  out.append(char(bound >> 16));
  out.append(char((bound >> 8) & 0xFF));
  out.append(char(bound & 0xFF));
  out.append(char(0x04));  // one audio stream at most, fixed flags clear
  out.append(char(0xE1));  // one video stream, markers
  out.append(char(0xFF));
  out.append(char(0xE0));  // video stream 0 and its buffer bound
  out.append(char(0xE0));
  out.append(char(0x2E));
}

// 352 x 240, pel aspect code 12, the shape's picture rate.
void PutSequenceHeader(QByteArray& out, int rate_code) {
  PutCode(out, 0xB3);
  out.append(char(0x16));
  out.append(char(0x00));
  out.append(char(0xF0));
  out.append(char(0xC0 | rate_code));
  const std::uint32_t tail = (2875u << 14) | (1u << 13) | (20u << 3);
  out.append(char(tail >> 24));
  out.append(char((tail >> 16) & 0xFF));
  out.append(char((tail >> 8) & 0xFF));
  out.append(char(tail & 0xFF));
  PutCode(out, 0xB8);
  out.append(QByteArray("\x00\x08\x00\x40", 4));
}

// The 10-bit reference is split eight and two; the picture type after it is 1 for intra, 2 for
// predicted.
void PutPictureHeader(QByteArray& out, int temporal_reference, bool intra) {
  PutCode(out, 0x00);
  out.append(char(temporal_reference >> 2));
  out.append(char(((temporal_reference & 3) << 6) | ((intra ? 1 : 2) << 3) | 0x07));
  out.append(char(0xFF));
  out.append(char(0xF8));
}

QByteArray Pack(int index, int size, const StreamShape& shape) {
  QByteArray pack;
  PutPackHeader(pack, index, shape.mux_rate);
  if (index == 0) PutSystemHeader(pack, shape.mux_rate);
  PutCode(pack, 0xE0);
  // What is left after the length field itself, hence the 2. Pack 1 has 16 bytes so far, so 2048
  // gives 2030.
  Put16(pack, size - pack.size() - 2);
  pack.append(char(0x0F));  // no time stamps
  // Pack 0 is intra whatever the shape, so a stream opens with a sequence header. intra_every must
  // not be 0.
  const bool intra = index % shape.intra_every == 0;
  if (intra) PutSequenceHeader(pack, shape.rate_code);
  PutPictureHeader(pack, index % shape.intra_every, intra);
  // Slice-like filler with no start code in it; the pack index makes packs differ.
  for (int i = 0; pack.size() < size; ++i) pack.append(char(0x40 + (index + i) % 0x3F));
  return pack;
}

}  // namespace

QByteArray PlainStream(const StreamShape& shape) {
  QByteArray stream;
  for (int i = 0; i < shape.packs; ++i) stream.append(Pack(i, kPlainPackSize, shape));
  return stream;
}

QByteArray PlainStreamOfFrames(int frames) {
  // Four packs at least, so that the analysis finds all it reads.
  const int smallest = 4 * kPlainPackSize;
  // Rounded up, so that the size reaches the smallest: 1000 frames give 10191 / 2000 = 5, and
  // 10005 bytes. frames must be above 0.
  const int mux_rate = std::max(1, (smallest + 2 * frames - 1) / (2 * frames));
  // Frames = size * 25 / (mux rate * 50): two bytes a frame per unit of mux rate.
  const qsizetype size = qsizetype(2) * frames * mux_rate + mux_rate;
  // One pack more than fits whole, then cut to the exact size: 10005 bytes take five packs, the
  // last cut short.
  const StreamShape shape{.packs = int(size / kPlainPackSize) + 1, .mux_rate = mux_rate, .rate_code = 3};
  return PlainStream(shape).left(size);
}

QByteArray DatFile(const StreamShape& shape) {
  QByteArray dat("RIFF", 4);
  dat.append(QByteArray(4, '\0'));
  dat.append("CDXAfmt ", 8);
  // Fills up to the last eight header bytes: 44 - 16 - 8 = 20.
  dat.append(QByteArray(kRiffHeaderSize - dat.size() - 8, '\x11'));
  dat.append("data", 4);
  dat.append(QByteArray(4, '\0'));
  for (int i = 0; i < shape.packs; ++i) {
    dat.append(QByteArray("\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 12));
    dat.append(char(0x00));
    dat.append(char(0x02));
    dat.append(char(i % 75));
    dat.append(char(0x02));                                         // mode 2
    dat.append(QByteArray("\x01\x01\x62\x0F\x01\x01\x62\x0F", 8));  // form 2 video subheader, twice
    dat.append(Pack(i, kSectorUserData, shape));
    // Completes the sector: 12 + 4 + 8 + 2324 + 4 = 2352.
    dat.append(QByteArray(4, '\0'));
  }
  return dat;
}

QByteArray UserDataOf(const QByteArray& dat) {
  QByteArray data;
  // The 24 bytes skipped are sync, header and subheader. A sector cut short at the end is left
  // out.
  for (qsizetype at = kRiffHeaderSize; at + kRawSector <= dat.size(); at += kRawSector) {
    data.append(dat.mid(at + 24, kSectorUserData));
  }
  return data;
}

QByteArray ReadWhole(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads the same as an empty one.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteWhole(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}
