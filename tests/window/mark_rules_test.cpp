// Page 2's rules for the frame range, without the widgets: the mode, the
// thumb against the other mark, typed frames, a new frame count, the
// picture range and the frame times.
#include "rules/mark_rules.h"

#include <QtTest>

#include "optional_meta_types.h"
#include "test_suites.h"

namespace {

// Picture rate codes as in an MPEG sequence header: 3 is 25 pictures a second, 4 is 30000/1001.
constexpr int kPalRateCode = 3;
constexpr int kNtscRateCode = 4;

}  // namespace

// Marks and thumb are positions on the track, while typed and shown texts are frames. The two are
// the same number on a short track and part on a long one, where the last position is 32767
// whatever the count. The rows with 32769 and 40000 frames hold that difference; QtTest feeds each
// test from the slot of the same name ending in _data.
class MarkRulesTest : public QObject {
  Q_OBJECT

 private slots:
  void ModeTogglesAndStartsOverAtStart();
  void ThumbMovesTheModesMark_data();
  void ThumbMovesTheModesMark();
  void TypedFrameIsTakenOrRefused_data();
  void TypedFrameIsTakenOrRefused();
  void MarkKeepsItsFrameOnANewCount_data();
  void MarkKeepsItsFrameOnANewCount();
  void PicturesOnlyForWholeFrames_data();
  void PicturesOnlyForWholeFrames();
  void TimeOfFrame_data();
  void TimeOfFrame();
};

void MarkRulesTest::ModeTogglesAndStartsOverAtStart() {
  MarkRules rules;
  QVERIFY(rules.EditingStart());
  QCOMPARE(rules.ModeText(), "START");
  rules.ToggleMode();
  QVERIFY(!rules.EditingStart());
  QCOMPARE(rules.ModeText(), "END");
  rules.ToggleMode();
  QCOMPARE(rules.ModeText(), "START");
  // Leaves the mode at END, so that StartOver has something to undo.
  rules.ToggleMode();
  rules.StartOver();
  QVERIFY(rules.EditingStart());
  QCOMPARE(rules.ModeText(), "START");
}

// An empty text means that mark did not move and its text stays. An empty thumb_back means the
// thumb may stay where it was dragged.
void MarkRulesTest::ThumbMovesTheModesMark_data() {
  QTest::addColumn<int>("frames");
  QTest::addColumn<bool>("end_mode");
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("end");
  QTest::addColumn<int>("position");
  QTest::addColumn<int>("new_start");
  QTest::addColumn<int>("new_end");
  QTest::addColumn<std::optional<QString>>("start_text");
  QTest::addColumn<std::optional<QString>>("end_text");
  QTest::addColumn<std::optional<int>>("thumb_back");
  const std::optional<QString> none;
  QTest::newRow("start moves") << 1000 << false << 0 << 1000 << 250 << 250 << 1000 << std::optional<QString>("250")
                               << none << std::optional<int>();
  // The marks may meet: 300 on 300 is taken, though such a range cannot be written.
  QTest::newRow("start onto the end mark") << 1000 << false << 0 << 300 << 300 << 300 << 300
                                           << std::optional<QString>("300") << none << std::optional<int>();
  // One position further is refused: both marks stay, no text changes, and the thumb is sent back
  // to the other mark at 300.
  QTest::newRow("start past the end mark: thumb back")
      << 1000 << false << 0 << 300 << 301 << 0 << 300 << none << none << std::optional<int>(300);
  QTest::newRow("end moves") << 1000 << true << 100 << 1000 << 700 << 100 << 700 << none
                             << std::optional<QString>("700") << std::optional<int>();
  QTest::newRow("end before the start mark: thumb back")
      << 1000 << true << 600 << 1000 << 599 << 600 << 1000 << none << none << std::optional<int>(600);
  // Position 16384 of 32767 stands for frame 16384 * 32769 / 32767, a hair over 16385. The mark
  // keeps the position, the text shows the frame.
  QTest::newRow("end on a scaled track shows the frame") << 32769 << true << 0 << 32767 << 16384 << 0 << 16384 << none
                                                         << std::optional<QString>("16385") << std::optional<int>();
  // Marks can lie off the track at both ends. The thumb is compared with the end mark as it is,
  // 2000, and that mark is not pulled in to 1000.
  QTest::newRow("start on a mark typed beyond the track")
      << 1000 << false << -5 << 2000 << 1000 << 1000 << 2000 << std::optional<QString>("1000") << none
      << std::optional<int>();
}

void MarkRulesTest::ThumbMovesTheModesMark() {
  QFETCH(int, frames);
  QFETCH(bool, end_mode);
  QFETCH(int, start);
  QFETCH(int, end);
  QFETCH(int, position);
  QFETCH(int, new_start);
  QFETCH(int, new_end);
  QFETCH(std::optional<QString>, start_text);
  QFETCH(std::optional<QString>, end_text);
  QFETCH(std::optional<int>, thumb_back);
  MarkRules rules;
  // New rules begin in START mode, so one toggle gives END.
  if (end_mode) rules.ToggleMode();
  const ThumbMove move = rules.MoveThumb(FrameScale(frames), {start, end}, position);
  QCOMPARE(move.marks.start, new_start);
  QCOMPARE(move.marks.end, new_end);
  QCOMPARE(move.start_text, start_text);
  QCOMPARE(move.end_text, end_text);
  QCOMPARE(move.thumb_back, thumb_back);
  // Writing needs a start strictly before the end, so the row with both marks at 300 must say no.
  QCOMPARE(MarkRules::CanWrite(move.marks), new_start < new_end);
}

// The other mark is given as a track position, the typed text as a frame. A row has either a
// position and no problem, or a problem and no position.
void MarkRulesTest::TypedFrameIsTakenOrRefused_data() {
  QTest::addColumn<int>("frames");
  QTest::addColumn<bool>("is_end");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("other_mark");
  QTest::addColumn<std::optional<int>>("position");
  QTest::addColumn<QString>("problem");
  const std::optional<int> refused;
  // The frame count is no upper limit for a typed end: 2000 is taken as it stands on a track of
  // 1000.
  QTest::newRow("end beyond the track stands for the end") << 1000 << true << "2000" << 0 << std::optional(2000) << "";
  QTest::newRow("spaces around") << 1000 << false << " 40 " << 1000 << std::optional(40) << "";
  QTest::newRow("start on the end mark") << 1000 << false << "300" << 300 << std::optional(300) << "";
  QTest::newRow("end on the start mark") << 1000 << true << "300" << 300 << std::optional(300) << "";
  QTest::newRow("start past the end mark")
      << 1000 << false << "500" << 300 << refused << "START 500 lies after END 300";
  QTest::newRow("end below the start mark") << 1000 << true << "20" << 40 << refused << "END 20 lies before START 40";
  // The end mark is position 32767, but the message names it by its frame, 40000, so both numbers
  // in it are frames.
  QTest::newRow("scaled start past the end")
      << 40000 << false << "50000" << 32767 << refused << "START 50000 lies after END 40000";
  // 16385 * 32767 / 32769 is just under 16384, and the fraction is dropped: 16383. The thumb row
  // above goes from 16384 to 16385, so a frame and its position need not lead back to each other.
  QTest::newRow("scaled start 16385 of 32769") << 32769 << false << "16385" << 32767 << std::optional(16383) << "";
  const QString wanted = QStringLiteral(" is not a frame: a frame number or a time h:mm:ss.mmm is wanted");
  QTest::newRow("below 0") << 1000 << true << "-5" << 40 << refused << "END '-5'" + wanted;
  QTest::newRow("hexadecimal") << 1000 << false << "0x10" << 1000 << refused << "START '0x10'" + wanted;
  QTest::newRow("hexadecimal with $") << 1000 << false << "$10" << 1000 << refused << "START '$10'" + wanted;
  QTest::newRow("letters") << 1000 << false << "abc" << 1000 << refused << "START 'abc'" + wanted;
  QTest::newRow("a fraction") << 1000 << false << "1.5" << 1000 << refused << "START '1.5'" + wanted;
  // One more than the largest 32-bit signed number: refused, not wrapped round or cut to the
  // limit.
  QTest::newRow("beyond 32 bits") << 1000 << true << "2147483648" << 0 << refused << "END '2147483648'" + wanted;
  // On a scaled track the frame is converted by calculation, yet the text must still be a whole
  // number: neither an exponent nor a fraction gets through.
  QTest::newRow("scaled, an exponent") << 40000 << false << "1e3" << 32767 << refused << "START '1e3'" + wanted;
  QTest::newRow("scaled, a fraction") << 40000 << true << "20000.9" << 0 << refused << "END '20000.9'" + wanted;
  QTest::newRow("scaled, two points") << 40000 << true << "1.2.3" << 0 << refused << "END '1.2.3'" + wanted;
  // Blanks are trimmed first, so a lone space counts as empty and gets a message of its own,
  // without quotes.
  QTest::newRow("empty") << 1000 << true << " " << 0 << refused
                         << "END is empty: a frame number or a time h:mm:ss.mmm is wanted";
}

// What was typed is never changed into another frame: it is taken, or
// refused with the reason.
void MarkRulesTest::TypedFrameIsTakenOrRefused() {
  QFETCH(int, frames);
  QFETCH(bool, is_end);
  QFETCH(QString, typed);
  QFETCH(int, other_mark);
  QFETCH(std::optional<int>, position);
  QFETCH(QString, problem);
  const FrameScale scale(frames);
  // Each mark is checked against the opposite one: an end against the start, a start against the
  // end.
  const TypedMark mark =
      is_end ? MarkRules::TypedEnd(scale, typed, other_mark) : MarkRules::TypedStart(scale, typed, other_mark);
  QCOMPARE(mark.position, position);
  QCOMPARE(mark.problem, problem);
}

// The unreadable column is the frame to fall back on when the text is no number: 0 for a start,
// the new count for an end.
void MarkRulesTest::MarkKeepsItsFrameOnANewCount_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("unreadable");
  QTest::addColumn<QString>("old_end");
  QTest::addColumn<int>("count");
  QTest::addColumn<QString>("kept");
  QTest::newRow("inside the new count") << "250" << 0 << "1000" << 900 << "250";
  QTest::newRow("beyond the new count") << "950" << 0 << "1000" << 900 << "900";
  // A mark equal to the old end means "to the end", not frame 1000, so it grows with the count to
  // 1200. Compare 250 above, which stays.
  QTest::newRow("at the old end follows the end") << "1000" << 0 << "1000" << 1200 << "1200";
  QTest::newRow("below 0") << "-5" << 0 << "1000" << 900 << "0";
  QTest::newRow("spaces around") << " 40 " << 0 << "1000" << 900 << "40";
  QTest::newRow("unreadable start") << "12a" << 0 << "1000" << 900 << "0";
  // The same text as in the row before, with the other fallback: what becomes of it depends on the
  // mark it belongs to.
  QTest::newRow("unreadable end") << "12a" << 900 << "1000" << 900 << "900";
  QTest::newRow("hexadecimal is unreadable here") << "$10" << 0 << "1000" << 900 << "0";
}

void MarkRulesTest::MarkKeepsItsFrameOnANewCount() {
  QFETCH(QString, text);
  QFETCH(int, unreadable);
  QFETCH(QString, old_end);
  QFETCH(int, count);
  QFETCH(QString, kept);
  QCOMPARE(MarkRules::KeptFrameText(text, unreadable, old_end, count), kept);
}

void MarkRulesTest::PicturesOnlyForWholeFrames_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("end");
  QTest::addColumn<bool>("shown");
  QTest::addColumn<int>("first");
  QTest::addColumn<int>("last");
  QTest::newRow("both whole") << "40"
                              << "120" << true << 40 << 120;
  QTest::newRow("spaces around") << " 40"
                                 << "120 " << true << 40 << 120;
  // The order is not judged here: 120 and 40 come back as typed, first and last not swapped.
  QTest::newRow("end before start still asks") << "120"
                                               << "40" << true << 120 << 40;
  QTest::newRow("negative start") << "-1"
                                  << "120" << false << 0 << 0;
  QTest::newRow("letters in the end") << "40"
                                      << "12x" << false << 0 << 0;
  QTest::newRow("exponent") << "1e3"
                            << "2000" << false << 0 << 0;
  QTest::newRow("empty") << ""
                         << "120" << false << 0 << 0;
}

void MarkRulesTest::PicturesOnlyForWholeFrames() {
  QFETCH(QString, start);
  QFETCH(QString, end);
  QFETCH(bool, shown);
  QFETCH(int, first);
  QFETCH(int, last);
  const std::optional<std::pair<int, int>> range = MarkRules::PictureRange(start, end);
  QCOMPARE(range.has_value(), shown);
  // Rows without a range hold 0 and 0 only to fill the columns; an empty optional must not be
  // dereferenced.
  if (shown) QCOMPARE(*range, std::pair(first, last));
}

void MarkRulesTest::TimeOfFrame_data() {
  QTest::addColumn<QString>("frame");
  QTest::addColumn<int>("rate_code");
  QTest::addColumn<QString>("time");
  QTest::newRow("PAL second") << "25" << kPalRateCode << "0:00:01.000";
  // 36 * 1001 / 30000 is 1.2012 seconds, shown to the millisecond.
  QTest::newRow("NTSC frame 36") << "36" << kNtscRateCode << "0:00:01.201";
  QTest::newRow("spaces around") << " 25 " << kPalRateCode << "0:00:01.000";
  // 1.200 seconds at 30000/1001 is 35.96 pictures, which falls in frame 35. That frame begins at
  // 35 * 1001 / 30000 = 1.1678, so the time shown is earlier than the one typed.
  QTest::newRow("a time names its frame") << "0:00:01.200" << kNtscRateCode << "0:00:01.168";
  // A time can only be turned into a frame by way of the rate, so without one there is no answer.
  QTest::newRow("a time without a rate") << "0:00:01.200" << 0 << "";
  // Minutes and seconds need two digits and the fraction three; a looser spelling gives an empty
  // text.
  QTest::newRow("a time not as written") << "1:2:3.4" << kPalRateCode << "";
  QTest::newRow("negative frame") << "-1" << kPalRateCode << "";
  QTest::newRow("not a frame") << "12a" << kPalRateCode << "";
  QTest::newRow("unknown rate") << "25" << 0 << "";
}

void MarkRulesTest::TimeOfFrame() {
  QFETCH(QString, frame);
  QFETCH(int, rate_code);
  QFETCH(QString, time);
  QCOMPARE(MarkRules::TimeOfFrame(frame, splicery::PictureRateOfCode(rate_code)), time);
}

SPLICERY_TEST_SUITE(MarkRulesTest, kNone)
#include "mark_rules_test.moc"
