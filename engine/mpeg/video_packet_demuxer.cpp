#include "mpeg/video_packet_demuxer.h"

#include <algorithm>
#include <cstring>

#include "mpeg/stream_syntax.h"

namespace splicery {

namespace {

constexpr int kMaxPacketStuffing = 16;
constexpr int kStdBufferFieldSize = 2;
constexpr int kPtsFieldSize = 5;
constexpr int kPtsDtsFieldSize = 10;
constexpr int kMpeg2PesFixedSize = 3;  // flags, flags, header data length

bool IsStartCodePrefix(const std::uint8_t* p) { return p[0] == 0x00 && p[1] == 0x00 && p[2] == 0x01; }
bool IsVideoStream(std::uint8_t code) { return code >= kVideoStream0Code && code <= kLastVideoStreamCode; }

// The MPEG-1 pack header's fixed bits: '0010' and the marker bits around the
// clock reference and the mux rate.
bool IsMpeg1PackHeader(const std::uint8_t* h) {
  return (h[4] & 0xF1) == 0x21 && (h[6] & 0x01) && (h[8] & 0x01) && (h[9] & 0x80) && (h[11] & 0x01);
}
bool IsMpeg2PackHeader(const std::uint8_t* h) { return (h[4] & 0xC4) == 0x44; }

// Where the payload starts in a packet of `total` bytes, or -1 when its header does not fit.
int PayloadStart(const std::uint8_t* packet, int total) {
  int i = kPacketHeaderSize;
  for (int stuffing = 0; i < total && packet[i] == 0xFF && stuffing < kMaxPacketStuffing; ++stuffing) ++i;
  if (i >= total) return -1;
  if ((packet[i] & 0xC0) == 0x40) {
    i += kStdBufferFieldSize;
    if (i >= total) return -1;
  }
  const std::uint8_t flags = packet[i];
  if ((flags & 0xF0) == 0x20) {
    i += kPtsFieldSize;
  } else if ((flags & 0xF0) == 0x30) {
    i += kPtsDtsFieldSize;
  } else if (flags == 0x0F) {
    i += 1;
  } else if ((flags & 0xC0) == 0x80) {
    if (i + kMpeg2PesFixedSize > total) return -1;
    i += kMpeg2PesFixedSize + packet[i + 2];
  } else {
    return -1;
  }
  return i <= total ? i : -1;
}

}  // namespace

VideoPacketDemuxer::VideoPacketDemuxer(LogicalStreamReader& reader, DamageLog& damage, std::uint8_t stream_code)
    : reader_(reader), damage_(damage), stream_code_(stream_code) {}

std::int64_t VideoPacketDemuxer::FileOffset(std::int64_t logical) const {
  return FileOffsetOf(reader_.Geometry(), logical);
}

bool VideoPacketDemuxer::Next(VideoPayload& payload) {
  for (;;) {
    const std::size_t available = reader_.Ensure(4);
    if (available < 4) {
      const std::uint8_t* rest = reader_.Data();
      if (std::any_of(rest, rest + available, [](std::uint8_t b) { return b != 0; })) {
        damage_.Report(FileOffset(reader_.Position()), "stream ends inside a start code");
      }
      reader_.Advance(available);
      return false;
    }
    const std::uint8_t* p = reader_.Data();
    if (!IsStartCodePrefix(p)) {
      Resynchronize();
      continue;
    }
    const std::uint8_t code = p[3];
    if (code == kPackCode) {
      if (!SkipPackHeader()) Resynchronize();
    } else if (code == kEndCode) {
      reader_.Advance(4);
    } else if (code >= kSystemHeaderCode) {
      if (ReadPacket(payload)) return true;
    } else {
      damage_.Report(FileOffset(reader_.Position()), "start code where a pack or packet should begin");
      reader_.Advance(1);
      Resynchronize();
    }
  }
}

bool VideoPacketDemuxer::SkipPackHeader() {
  const std::int64_t start = reader_.Position();
  std::size_t available = reader_.Ensure(kMpeg2PackHeaderSize);
  const std::uint8_t* h = reader_.Data();
  std::size_t size = 0;
  if (available >= static_cast<std::size_t>(kPackHeaderSize) && IsMpeg1PackHeader(h)) {
    size = kPackHeaderSize;
  } else if (available >= static_cast<std::size_t>(kMpeg2PackHeaderSize) && IsMpeg2PackHeader(h)) {
    size = kMpeg2PackHeaderSize + (h[kMpeg2PackHeaderSize - 1] & 0x07);
    available = reader_.Ensure(size);
  }
  if (size == 0 || available < size) {
    damage_.Report(FileOffset(start),
                   available < kPackHeaderSize ? "stream ends inside a pack header" : "damaged pack header");
    reader_.Advance(1);
    return false;
  }
  pack_logical_ = start;
  reader_.Advance(size);
  return true;
}

bool VideoPacketDemuxer::ReadPacket(VideoPayload& payload) {
  const std::int64_t start = reader_.Position();
  const std::uint8_t code = reader_.Data()[3];
  std::size_t available = reader_.Ensure(kPacketHeaderSize);
  if (available < static_cast<std::size_t>(kPacketHeaderSize)) {
    damage_.Report(FileOffset(start), "stream ends inside a packet header");
    reader_.Advance(available);
    return false;
  }
  const int total = kPacketHeaderSize + LengthFieldOf(reader_.Data());
  available = reader_.Ensure(static_cast<std::size_t>(total));
  const bool followed = IsVideoStream(code) && (stream_code_ == 0 || code == stream_code_);
  if (available < static_cast<std::size_t>(total)) {
    damage_.Report(FileOffset(start), "stream ends inside a packet");
  }
  // A cut-short packet still gives what it holds.
  const int present = static_cast<int>(available);
  int payload_start = -1;
  if (followed) {
    payload_start = PayloadStart(reader_.Data(), present);
    if (payload_start < 0) damage_.Report(FileOffset(start), "damaged video packet header");
  }
  if (payload_start < 0 || payload_start == present) {
    reader_.Advance(static_cast<std::size_t>(present));
    return false;
  }
  stream_code_ = code;
  payload.data = reader_.Data() + payload_start;
  payload.size = static_cast<std::size_t>(present - payload_start);
  payload.logical = start + payload_start;
  payload.pack_logical = pack_logical_ >= 0 ? pack_logical_ : start;
  // The payload stays in the buffer until the reader is next asked for bytes.
  reader_.Advance(static_cast<std::size_t>(present));
  return true;
}

void VideoPacketDemuxer::Resynchronize() {
  const std::int64_t from = reader_.Position();
  bool only_zeros = true;
  for (;;) {
    const std::size_t available = reader_.Ensure(LogicalStreamReader::kMaxEnsure);
    if (available < 4) {
      only_zeros =
          only_zeros && std::all_of(reader_.Data(), reader_.Data() + available, [](std::uint8_t b) { return b == 0; });
      reader_.Advance(available);
      break;
    }
    const std::uint8_t* p = reader_.Data();
    std::size_t found = available;
    for (const std::uint8_t* hit = p + 2; hit < p + available - 1;) {
      hit = static_cast<const std::uint8_t*>(std::memchr(hit, 0x01, static_cast<std::size_t>(p + available - 1 - hit)));
      if (hit == nullptr) break;
      if (hit[-2] == 0x00 && hit[-1] == 0x00 && hit[1] == kPackCode) {
        found = static_cast<std::size_t>(hit - 2 - p);
        break;
      }
      ++hit;
    }
    const std::size_t skipped = found < available ? found : available - 3;
    only_zeros = only_zeros && std::all_of(p, p + skipped, [](std::uint8_t b) { return b == 0; });
    reader_.Advance(skipped);
    if (found < available) break;
  }
  // Zero bytes may pad the room before a pack.
  if (!only_zeros && reader_.Position() > from) {
    damage_.Report(FileOffset(from), "bytes that are no pack or packet");
  }
}

}  // namespace splicery
