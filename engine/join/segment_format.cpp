/*
 * Sums up the pictures and audio of each part of a join, and refuses the join when the summaries
 * do not match. The picture fields come from a sequence header in the index; the audio headers and
 * the stamped flag come from reading packs near the cut. Each summary is then held against the
 * first, and the first mismatch found becomes the text of a JoinError, so the summaries must come
 * in segment order.
 */
#include "join/segment_format.h"

#include <algorithm>
#include <cstdio>

#include "bytes/damage_log.h"
#include "exact/pack_reader.h"
#include "join/join_error.h"
#include "mpeg/stream_syntax.h"
#include "numbers/number_text.h"

namespace splicery {

namespace {

// How far from the cut's start the audio streams are looked for.
constexpr std::int64_t kAudioProbeBytes = 2 * 1024 * 1024;
// Enough of a stream to find two frames in.
constexpr std::size_t kAudioProbeStreamBytes = 8 * 1024;

// The audio streams' first frames near the cut's start, and whether its video is stamped.
void ProbeNear(const JoinPart& part, SegmentFormat& format) {
  std::map<std::uint8_t, std::vector<std::uint8_t>> bytes;
  const std::int64_t video_start = LogicalOffsetOf(part.geometry, part.plan.video_start);
  DamageLog damage;
  const std::int64_t from = LogicalOffsetOf(part.geometry, part.plan.lookback_pack);
  PackReader packs(*part.source, part.geometry, from, damage);
  PackView pack;
  // Reading goes on to the window's end even when the buffers are full, since another audio stream
  // or the first stamped video packet may still come.
  while (packs.Next(pack) && pack.logical - from < kAudioProbeBytes) {
    for (const PacketSpan& packet : pack.layout ? pack.layout->packets : std::vector<PacketSpan>{}) {
      // The payload has to reach past the cut's start: with `video_start` at 5000, one ending at
      // 5000 is ignored and one ending at 5001 counts, even if it began earlier.
      if (packet.parsed && packet.stream_code == part.index->video_stream_code && packet.pts &&
          PayloadOf(pack, packet).end > video_start) {
        format.video_stamped = true;
      }
      if (!packet.parsed || !IsAudioStream(packet.stream_code)) continue;
      std::vector<std::uint8_t>& stream = bytes[packet.stream_code];
      const auto payload = pack.bytes.subspan(packet.payload_offset, packet.PayloadSize());
      // With 7000 bytes held, a payload of 2000 adds 1192, up to the 8192 kept; a full stream
      // takes no more.
      const std::size_t room = kAudioProbeStreamBytes - std::min(stream.size(), kAudioProbeStreamBytes);
      stream.insert(stream.end(), payload.begin(),
                    payload.begin() + static_cast<std::ptrdiff_t>(std::min(room, payload.size())));
    }
  }
  for (const auto& [code, stream] : bytes) {
    AudioFrameWalker walker;
    walker.Append(stream);
    walker.Finish();
    // A stream in which no frame is found stays out of `format.audio`, so the comparison treats it
    // as absent.
    if (walker.Frames().empty()) continue;
    const auto at = static_cast<std::size_t>(walker.Frames().front().position);
    if (const auto header = ParseAudioFrameHeader(stream.data() + at, stream.size() - at)) format.audio[code] = *header;
  }
}

// Three decimals give the stripping of zeros a point to stop at: 30 goes from "30.000" to "30." to
// "30", and 30000/1001 ends as "29.97".
std::string RateText(int rate_code) {
  const std::optional<PictureRate> rate = PictureRateOfCode(rate_code);
  if (!rate) return "an unknown rate";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(rate->numerator) / rate->denominator);
  std::string shown = text;
  while (shown.back() == '0') shown.pop_back();
  if (shown.back() == '.') shown.pop_back();
  return shown;
}

std::string PicturesText(const SegmentFormat& format) {
  return IntegerText(format.width) + "x" + IntegerText(format.height) + " at " + RateText(format.rate_code);
}

// The layer is clamped to 1-3 and the mode masked to 0-3, so neither can index past its table.
std::string AudioText(std::uint8_t code, const AudioFrameHeader& header) {
  static constexpr const char* kModes[] = {"stereo", "joint stereo", "dual channel", "mono"};
  static constexpr const char* kLayers[] = {"I", "II", "III"};
  return "audio stream " + ByteHexText(code) + " at " + IntegerText(header.sample_rate) + " Hz, layer " +
         kLayers[std::clamp(header.layer, 1, 3) - 1] + ", " + kModes[header.mode & 3];
}

std::string AudioStreamsText(const SegmentFormat& format) {
  if (format.audio.empty()) return "no audio";
  std::string text;
  for (const auto& [code, header] : format.audio) text += (text.empty() ? "audio streams " : ", ") + ByteHexText(code);
  return text;
}

// Why `later` cannot follow `first`; empty when it can.
std::string Difference(const SegmentFormat& first, const SegmentFormat& later) {
  if (later.width != first.width || later.height != first.height || later.rate_code != first.rate_code) {
    return PicturesText(later) + " pictures/s; segment 1 is " + PicturesText(first);
  }
  if (later.aspect_code != first.aspect_code) {
    return "pel aspect ratio code " + IntegerText(later.aspect_code) + "; segment 1 has " +
           IntegerText(first.aspect_code);
  }
  if (later.video_stream_code != first.video_stream_code) {
    return "video stream " + ByteHexText(later.video_stream_code) + "; segment 1 has " +
           ByteHexText(first.video_stream_code);
  }
  // The counts must match too: a later segment with just one of the first one's two streams would
  // pass the lookups alone. Once the sets are equal, `at` below finds every code.
  bool same_streams = later.audio.size() == first.audio.size();
  for (const auto& [code, header] : later.audio) same_streams = same_streams && first.audio.contains(code);
  if (!same_streams) return AudioStreamsText(later) + "; segment 1 has " + AudioStreamsText(first);
  for (const auto& [code, header] : later.audio) {
    const AudioFrameHeader& other = first.audio.at(code);
    if (header.sample_rate != other.sample_rate || header.layer != other.layer || header.mode != other.mode) {
      return AudioText(code, header) + "; segment 1 has " + AudioText(code, other);
    }
  }
  return {};
}

}  // namespace

// `plan.sequence_header` must be a valid index, as it is not checked here; the last two fields
// start empty for ProbeNear to fill.
SegmentFormat FormatOf(const JoinPart& part) {
  const SequenceHeaderEntry& header = part.index->sequence_headers[part.plan.sequence_header];
  SegmentFormat format{header.width, header.height, header.rate_code, header.aspect_code, part.index->video_stream_code,
                       {},           false};
  ProbeNear(part, format);
  return format;
}

// Stamps and rates are checked over the whole list before any comparison, so a third segment
// without stamps is reported ahead of a second one of another size. An empty list passes.
void RefuseUnlikeSegments(const std::vector<SegmentFormat>& formats) {
  for (std::size_t i = 0; i < formats.size(); ++i) {
    if (!formats[i].video_stamped || !PictureRateOfCode(formats[i].rate_code)) {
      throw JoinError("Join: segment " + IntegerText(static_cast<std::int64_t>(i + 1)) +
                      ": its pictures carry no time stamps or rate to join by");
    }
  }
  for (std::size_t i = 1; i < formats.size(); ++i) {
    const std::string difference = Difference(formats.front(), formats[i]);
    if (!difference.empty()) {
      throw JoinError("Join: segment " + IntegerText(static_cast<std::int64_t>(i + 1)) + ": " + difference);
    }
  }
}

}  // namespace splicery
