/*
 * Decodes one group of pictures per call and keeps the decoder running between calls. Decode
 * restarts unless the asked group can follow on, feeds video through the group after it, and hands
 * out the finished pictures. Packets go from the stretch reader through packets_ to decoder_,
 * whose pictures land in decoded_ under their display number. A reason in failure_ stops the
 * feeding, and the next valid call then restarts.
 */
#include "pictures/group_decoder.h"

#include <algorithm>

#include "pictures/group_stretches.h"

namespace splicery {

std::vector<RgbPicture> GroupDecoder::Decode(std::size_t gop) {
  // An empty index also returns here, so size() - 1 below cannot wrap.
  if (gop >= index_.gops.size()) return {};
  if (!Continues(gop)) Restart(gop);
  // The group's last pictures come out once the next group's first are in.
  const std::size_t through = std::min(gop + 1, index_.gops.size() - 1);
  if (failure_.empty() && fed_ <= through) Feed(fed_, through);
  if (failure_.empty() && fed_ == index_.gops.size() && !finished_) {
    finished_ = true;
    packets_->Finish();
    decoder_->Finish(keep_);
  }
  next_ = gop + 1;
  return Hand(index_.gops[gop]);
}

bool GroupDecoder::Continues(std::size_t gop) const {
  // With ten groups, a successful Decode(5) leaves next_ at 6 and fed_ at 7, so groups 6 and 7
  // continue while 8 restarts.
  return decoder_ && failure_.empty() && gop >= next_ && gop <= fed_;
}

void GroupDecoder::Restart(std::size_t gop) {
  decoded_.clear();
  failure_.clear();
  finished_ = false;
  next_ = gop;
  decoder_ = MpegVideoDecoder::Open(failure_);
  packets_ = std::make_unique<NumberedPackets>([this](std::span<const std::uint8_t> packet, std::uint32_t number) {
    if (failure_.empty()) decoder_->Send(packet, number, keep_, failure_);
  });
  // An open group starts decoding one group early; next_ is already the asked group, so Keep drops
  // that earlier group's pictures.
  const GopEntry* start = StartingGroup(index_, index_.gops[gop]);
  if (start->sequence_header >= index_.sequence_headers.size()) {
    failure_ = "no sequence header before group " + std::to_string(gop);
  }
  fed_ = static_cast<std::size_t>(start - index_.gops.data());
  fed_with_header_ = false;
}

void GroupDecoder::Feed(std::size_t first, std::size_t last) {
  const StretchSink take = [&](std::span<const std::uint8_t> bytes, const GopEntry& from, const GopEntry& to) {
    packets_->AppendGroups(bytes, index_, from, to);
    if (failure_.empty()) failure_ = packets_->Mismatch();
    return failure_.empty();
  };
  const GopEntry* const gops = index_.gops.data();
  // False with failure_ still empty means the read itself gave up, as the sink leaves a reason
  // whenever it stops.
  if (!ReadGroupStretches(source_, geometry_, index_, gops + first, gops + last, !fed_with_header_, kStretchFileBytes,
                          take) &&
      failure_.empty()) {
    failure_ = "too much video in groups " + std::to_string(first) + " to " + std::to_string(last);
  }
  // Pictures that came out before the video was found wanting may be under wrong numbers.
  if (!failure_.empty()) decoded_.clear();
  fed_with_header_ = true;
  fed_ = last + 1;
}

void GroupDecoder::Keep(const AVFrame& picture) {
  if (next_ >= index_.gops.size() || picture.pts < index_.gops[next_].first_picture) return;
  decoded_.insert_or_assign(static_cast<std::uint32_t>(picture.pts), converter_.Convert(picture));
}

std::vector<RgbPicture> GroupDecoder::Hand(const GopEntry& gop) {
  std::vector<RgbPicture> pictures;
  pictures.reserve(gop.picture_count);
  const std::uint32_t end = gop.first_picture + gop.picture_count;
  for (std::uint32_t number = gop.first_picture; number < end; ++number) {
    const auto found = decoded_.find(number);
    if (found != decoded_.end()) {
      pictures.push_back(std::move(found->second));
    } else if (!failure_.empty()) {
      pictures.push_back(FailedPicture(failure_));
    } else {
      pictures.push_back(FailedPicture("the decoder gave no picture " + std::to_string(number)));
    }
  }
  // Pictures of a skipped group go too, since everything numbered below the end is dropped.
  decoded_.erase(decoded_.begin(), decoded_.lower_bound(end));
  return pictures;
}

}  // namespace splicery
