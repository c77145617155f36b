// How quickly the editor's pictures come on a large source: the current
// picture after each kind of key press, the filmstrip's thumbnails after the
// index, and how many pictures of a playback come late. Run by
// editor_benchmark.sh; not a test. The index is built once beforehand, as
// the window builds it in the background.
//
// Usage: editor_timing SOURCE keys|filmstrip|playback [SECONDS_OF_PLAYBACK]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bytes/file_source.h"
#include "editor/current_picture.h"
#include "faithful/facts_geometry.h"
#include "jobs/filmstrip_thumbnails.h"
#include "mpeg/frame_time_text.h"
#include "recording_host.h"
#include "stream_engine.h"

namespace {

// Between key presses, as a user's hand leaves them; held keys repeat about this fast.
constexpr int kPauseBetweenPresses = 40;
// Milliseconds. TimeKeys holds each of its rows to both limits, so one slow press fails a row even
// when its median is good.
constexpr double kMedianGoal = 50;
constexpr double kWorstGoal = 150;
constexpr int kFilmstripGoalSeconds = 5;
// A share of the pictures shown: of 750 pictures, 7 late ones still pass and 8 do not.
constexpr double kLateGoal = 0.01;

struct Source {
  std::unique_ptr<splicery::ByteSource> bytes;
  splicery::SourceFacts facts;
  std::shared_ptr<const splicery::PictureIndex> index;
  splicery::PictureRate rate{25, 1};
};

const char* Verdict(bool met) { return met ? "PASS" : "FAIL"; }

// Runs an event loop instead of sleeping, so timers and queued signals of this thread are still
// handled during the pause.
void Wait(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// Milliseconds from the requests to the picture of the last one.
double TimeToShow(CurrentPicture& current, const std::vector<std::uint32_t>& requests) {
  // `requests` must not be empty, as its last number decides when the wait ends. The picture has
  // to arrive while the loop runs: a quit() before exec() is forgotten, and the time limit below
  // would end the wait instead.
  QEventLoop loop;
  const QMetaObject::Connection connection =
      QObject::connect(&current, &CurrentPicture::Shown, &loop, [&](std::uint32_t number, const QImage& image) {
        // Pictures of the earlier requests may still come; they do not stop the clock.
        if (number != requests.back()) return;
        if (image.isNull()) std::fprintf(stderr, "picture %u did not decode\n", number);
        loop.quit();
      });
  QElapsedTimer clock;
  clock.start();
  for (const std::uint32_t number : requests) current.Show(number);
  // A picture that never comes gives about 5000 ms, which fails the worst goal instead of hanging
  // the run. The timer is tied to the loop and goes with it, so it cannot end a later call's wait.
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  QObject::disconnect(connection);
  return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// The next picture of a kind of step from `at`, held within the source.
using Step = std::function<std::uint32_t(std::uint32_t at)>;

std::uint32_t NextIntra(const splicery::PictureIndex& index, std::uint32_t at, int direction) {
  std::int64_t n = at;
  const auto count = static_cast<std::int64_t>(index.pictures.size());
  do n += direction;
  while (n > 0 && n < count - 1 &&
         index.pictures[static_cast<std::size_t>(n)].Type() != splicery::PictureCodingType::Intra);
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(n, 0, count - 1));
}

bool TimeKeys(const Source& source) {
  const auto count = static_cast<std::uint32_t>(source.index->pictures.size());
  // Pictures in a second, rounded up: 25/1 gives 25, and 30000/1001 gives 31000 / 1001 = 30.
  const auto second =
      static_cast<std::uint32_t>((source.rate.numerator + source.rate.denominator - 1) / source.rate.denominator);
  // A fixed seed, so that runs on the same source press at the same places and can be compared.
  std::mt19937 random(7);
  const auto anywhere = [&] { return std::uniform_int_distribution<std::uint32_t>(0, count - 1)(random); };
  // Takes a signed 64-bit number so that a step back past the start arrives as a negative and is
  // clamped to 0; in 32 unsigned bits it would wrap to a huge number and land on the last picture.
  const auto within = [count](std::int64_t n) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(n, 0, count - 1));
  };
  const std::vector<std::pair<std::string, Step>> steps = {
      {"+1 picture", [&](std::uint32_t at) { return within(at + 1); }},
      {"-1 picture", [&](std::uint32_t at) { return within(std::int64_t{at} - 1); }},
      {"next I", [&](std::uint32_t at) { return NextIntra(*source.index, at, 1); }},
      {"previous I", [&](std::uint32_t at) { return NextIntra(*source.index, at, -1); }},
      {"+1 second", [&](std::uint32_t at) { return within(at + second); }},
      {"-1 second", [&](std::uint32_t at) { return within(std::int64_t{at} - second); }},
      {"random jump", [&](std::uint32_t) { return anywhere(); }},
  };
  // Started once, outside the timed calls, and shared by all rows, so a row begins with whatever
  // state the row before left.
  CurrentPicture current;
  current.Start(*source.bytes, source.facts, source.index);
  bool met = true;
  std::printf("%-18s %8s %8s %8s\n", "key", "presses", "median", "worst");
  // Takes its own copy because it sorts. The median is the upper middle one: of 96 presses
  // times[48], of 40 bursts times[20].
  const auto report = [&](const std::string& name, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double worst = times.back();
    const bool ok = median <= kMedianGoal && worst <= kWorstGoal;
    // One failed row fails the whole run; later rows cannot set it back.
    met = met && ok;
    std::printf("%-18s %8zu %6.1f ms %6.1f ms  %s\n", name.c_str(), times.size(), median, worst, Verdict(ok));
  };
  for (const auto& [name, step] : steps) {
    std::vector<double> times;
    // Runs of presses from places spread over the source.
    for (int run = 0; run < 8; ++run) {
      std::uint32_t at = anywhere();
      // Not counted: it puts the starting picture up, so that the first timed press is a step from
      // a picture already shown.
      TimeToShow(current, {at});
      for (int press = 0; press < 12; ++press) {
        Wait(kPauseBetweenPresses);
        // Each press goes on from the one before: twelve of "+1 picture" from 100 end at 112.
        at = step(at);
        times.push_back(TimeToShow(current, {at}));
      }
    }
    report(name, times);
  }
  std::vector<double> bursts;
  // Ten random requests without a pause between them, timed to the picture of the last: what
  // matters is how soon the latest request is answered when others are pending.
  for (int burst = 0; burst < 40; ++burst) {
    std::vector<std::uint32_t> requests(10);
    for (std::uint32_t& number : requests) number = anywhere();
    Wait(kPauseBetweenPresses);
    bursts.push_back(TimeToShow(current, requests));
  }
  report("10 requests at once", bursts);
  std::printf("goal: each key's picture within %.0f ms median, %.0f ms worst: %s\n", kMedianGoal, kWorstGoal,
              Verdict(met));
  return met;
}

bool TimeFilmstrip(const Source& source) {
  FilmstripThumbnails thumbnails(48);
  QEventLoop loop;
  // Connected before Start, so the signal cannot be missed.
  QObject::connect(&thumbnails, &FilmstripThumbnails::AllReady, &loop, &QEventLoop::quit);
  QElapsedTimer clock;
  clock.start();
  thumbnails.SetFocus(static_cast<std::uint32_t>(source.index->pictures.size() / 2));
  thumbnails.Start(*source.bytes, source.facts, source.index);
  // Ends a run that never finishes; its time is then far over the goal, so it fails.
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  loop.exec();
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  std::size_t ready = 0;
  for (const std::uint32_t number : thumbnails.IntraPictures()) ready += thumbnails.Thumbnail(number) != nullptr;
  const bool met = seconds <= kFilmstripGoalSeconds && ready == thumbnails.IntraPictures().size();
  std::printf("filmstrip: %zu of %zu I pictures in %.2f s\n", ready, thumbnails.IntraPictures().size(), seconds);
  std::printf("goal: every thumbnail within %d s of the index: %s\n", kFilmstripGoalSeconds, Verdict(met));
  return met;
}

bool TimePlayback(const Source& source, int seconds) {
  CurrentPicture current;
  current.Start(*source.bytes, source.facts, source.index);
  // Milliseconds a picture: 40 at 25/1, so 30 seconds want 750 pictures.
  const double period = 1000.0 * source.rate.denominator / source.rate.numerator;
  const auto wanted = static_cast<std::int64_t>(seconds * 1000.0 / period);
  const auto from = static_cast<std::uint32_t>(source.index->pictures.size() / 3);
  QEventLoop loop;
  QElapsedTimer clock;
  std::int64_t shown = 0;
  std::int64_t late = 0;
  std::int64_t out_of_order = 0;
  double base_time = 0;
  std::int64_t base_picture = 0;
  std::uint32_t expected = from;
  QObject::connect(&current, &CurrentPicture::Shown, &loop, [&](std::uint32_t number, const QImage&) {
    const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    // A gap counts once, since the expected number follows the picture that came: 103 instead of
    // 101 adds one, and 104 is expected next.
    out_of_order += number != expected;
    expected = number + 1;
    // Due one period after the picture before; after a late one, the schedule goes on from it.
    if (shown == 0 || now > base_time + static_cast<double>(shown - base_picture) * period + period) {
      // The first picture only starts the schedule. With a 40 ms period and picture 0 at 1000 ms,
      // picture 3 is planned for 1120 and counts as late only after 1160. Moving the base to a
      // late picture keeps one delay from making all the later pictures late too.
      late += shown > 0;
      base_time = now;
      base_picture = shown;
    }
    if (++shown == wanted) loop.quit();
  });
  clock.start();
  current.Play(from);
  // Ten seconds of grace for a playback that stalls; it then has fewer pictures than wanted and
  // fails.
  QTimer::singleShot(seconds * 1000 + 10000, &loop, &QEventLoop::quit);
  loop.exec();
  current.Pause();
  const bool met =
      shown == wanted && out_of_order == 0 && static_cast<double>(late) <= kLateGoal * static_cast<double>(shown);
  std::printf("playback at %.3f pictures a second: %lld pictures, %lld late, %lld out of order, %.1f s\n",
              1000.0 / period, static_cast<long long>(shown), static_cast<long long>(late),
              static_cast<long long>(out_of_order), static_cast<double>(clock.nsecsElapsed()) / 1e9);
  std::printf("goal: at most 1 picture in 100 late: %s\n", Verdict(met));
  return met;
}

}  // namespace

// Ends with 0 when the goal is met, 2 when it is missed, 1 when the source cannot be analysed and
// 64 for wrong arguments. The mode is compared only after the index is built, so a misspelt one is
// reported late.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "Usage: %s SOURCE keys|filmstrip|playback [SECONDS_OF_PLAYBACK]\n", argv[0]);
    return 64;
  }
  Source source;
  source.bytes = splicery::FileSource::Open(argv[1]);
  splicery::RecordingHost host;
  if (!source.bytes || splicery::AnalyzeSource(source.bytes, source.facts, host) != splicery::EngineStatus::Completed) {
    std::fprintf(stderr, "cannot analyse %s\n", argv[1]);
    return 1;
  }
  source.index = std::make_shared<const splicery::PictureIndex>(
      splicery::BuildPictureIndex(*source.bytes, splicery::GeometryOf(source.facts)));
  // A frame rate code without a known rate is timed as 25 pictures a second.
  source.rate = splicery::PictureRateOfCode(source.facts.FrameRateCode).value_or(splicery::PictureRate{25, 1});
  const std::string mode = argv[2];
  std::printf("%zu pictures, %zu groups indexed\n", source.index->pictures.size(), source.index->gops.size());
  if (mode == "keys") return TimeKeys(source) ? 0 : 2;
  if (mode == "filmstrip") return TimeFilmstrip(source) ? 0 : 2;
  if (mode == "playback") return TimePlayback(source, argc > 3 ? std::atoi(argv[3]) : 30) ? 0 : 2;
  std::fprintf(stderr, "no mode %s\n", argv[2]);
  return 64;
}
