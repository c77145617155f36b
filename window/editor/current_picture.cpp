#include "editor/current_picture.h"

#include <algorithm>
#include <cmath>

#include "faithful/facts_geometry.h"
#include "jobs/decoded_groups.h"
#include "mpeg/frame_time_text.h"
#include "mpeg/stream_geometry.h"

namespace {

// While a playback waits for its decoder, it looks again this often.
constexpr int kWaitForDecoderMilliseconds = 1;

splicery::PictureRate RateOf(const splicery::SourceFacts& facts) {
  // A stream without a known rate plays as PAL does.
  return splicery::PictureRateOfCode(facts.FrameRateCode).value_or(splicery::PictureRate{25, 1});
}

}  // namespace

CurrentPicture::CurrentPicture(QObject* parent) : QObject(parent) {
  tick_.setSingleShot(true);
  tick_.setTimerType(Qt::PreciseTimer);
  connect(&tick_, &QTimer::timeout, this, &CurrentPicture::ShowDuePicture);
}

CurrentPicture::~CurrentPicture() { Stop(); }

void CurrentPicture::Start(const splicery::ByteSource& source, const splicery::SourceFacts& facts,
                           std::shared_ptr<const splicery::PictureIndex> index) {
  Stop();
  stopping_ = false;
  rate_ = RateOf(facts);
  thread_ = std::thread([this, &source, facts, index = std::move(index)] { Run(source, facts, index); });
}

void CurrentPicture::Stop() {
  if (!thread_.joinable()) return;
  Pause();
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.reset();
  }
  wake_.notify_one();
  // A playback's decoder waiting for room gives up.
  queue_.Reset(++serial_);
  thread_.join();
  // Pictures posted before the join are for requests nobody waits for now.
  ++serial_;
}

void CurrentPicture::Show(std::uint32_t number) {
  Pause();
  Ask({Request::Kind::Show, number, ++serial_});
}

void CurrentPicture::Play(std::uint32_t from) {
  if (!thread_.joinable()) return;
  Pause();
  const int serial = ++serial_;
  // Ready for the decoder's pictures before it is asked for them.
  queue_.Reset(serial);
  Ask({Request::Kind::Play, from, serial});
  schedule_ = PlaybackSchedule(rate_);
  played_ = 0;
  playing_ = true;
  clock_.start();
  emit PlayingChanged(true);
  tick_.start(0);
}

void CurrentPicture::Pause() {
  if (!playing_) return;
  tick_.stop();
  // The decoder's pictures still on their way are of no use now.
  queue_.Reset(++serial_);
  playing_ = false;
  emit PlayingChanged(false);
}

void CurrentPicture::Ask(const Request& request) {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    waiting_ = request;
  }
  wake_.notify_one();
}

void CurrentPicture::ShowDuePicture() {
  const std::optional<PlaybackItem> item = queue_.Front();
  const double now = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
  if (!item) {
    tick_.start(kWaitForDecoderMilliseconds);
    return;
  }
  if (item->end) {
    EndPlayback();
    return;
  }
  const double due = schedule_.DueOf(played_);
  // The timer counts whole milliseconds: within one of its due time a picture is on time.
  if (played_ > 0 && now + 1 < due) {
    tick_.start(static_cast<int>(std::ceil(due - now - 1)));
    return;
  }
  queue_.Pop();
  schedule_.Shown(played_, now);
  ++played_;
  const int serial = serial_;
  emit Shown(item->number, item->image);
  // Whoever took the picture may have paused or started another playback.
  if (!playing_ || serial != serial_) return;
  const double next = schedule_.DueOf(played_) - static_cast<double>(clock_.nsecsElapsed()) / 1e6 - 1;
  tick_.start(std::max(0, static_cast<int>(std::ceil(next))));
}

void CurrentPicture::EndPlayback() {
  tick_.stop();
  playing_ = false;
  emit PlayingChanged(false);
}

void CurrentPicture::Run(const splicery::ByteSource& source, const splicery::SourceFacts& facts,
                         std::shared_ptr<const splicery::PictureIndex> index) {
  const splicery::StreamGeometry geometry = splicery::GeometryOf(facts);
  DecodedGroups groups(source, geometry, *index);
  while (const std::optional<Request> request = NextRequest()) {
    if (request->kind == Request::Kind::Play) {
      PlayOnThread(groups, *index, *request);
    } else {
      ShowOnThread(groups, *request);
    }
  }
}

std::optional<CurrentPicture::Request> CurrentPicture::NextRequest() {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return stopping_ || waiting_; });
  if (stopping_) return std::nullopt;
  const Request request = *waiting_;
  waiting_.reset();
  return request;
}

bool CurrentPicture::RequestWaiting() {
  const std::lock_guard lock(mutex_);
  return stopping_ || waiting_.has_value();
}

void CurrentPicture::ShowOnThread(DecodedGroups& groups, const Request& request) {
  QImage image = groups.Picture(request.number);
  QMetaObject::invokeMethod(
      this,
      [this, number = request.number, serial = request.serial, image = std::move(image)] {
        if (serial == serial_) emit Shown(number, image);
      },
      Qt::QueuedConnection);
  // The next group, decoded ahead while nothing else is asked: the
  // decoder goes on where it stopped, and a step on finds it kept.
  const std::optional<std::size_t> gop = groups.GroupOf(request.number);
  if (gop && !RequestWaiting() && !groups.Holds(*gop + 1)) groups.Group(*gop + 1);
}

void CurrentPicture::PlayOnThread(DecodedGroups& groups, const splicery::PictureIndex& index, const Request& request) {
  const std::optional<std::size_t> first = groups.GroupOf(request.number);
  for (std::size_t gop = first.value_or(index.gops.size()); gop < index.gops.size(); ++gop) {
    const std::vector<QImage> pictures = groups.Group(gop);
    const std::uint32_t first_picture = index.gops[gop].first_picture;
    for (std::uint32_t place = 0; place < pictures.size(); ++place) {
      if (first_picture + place < request.number) continue;
      if (!queue_.Push(request.serial, {first_picture + place, pictures[place], false})) return;
    }
  }
  queue_.Push(request.serial, {0, QImage(), true});
}
