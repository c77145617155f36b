/*
 * Turns a key press at the current picture into an action, and supplies the wording of the keys'
 * help. ActOnKey asks MoveOf first, which may name a picture outside the line, and then clamps the
 * answer to the line. The other keys carry the current picture along unchanged. The help rows are
 * separate text that no code ties to the switches, so a changed key has to be changed in both
 * places.
 */
#include "rules/editor_keys.h"

#include <QStringList>
#include <algorithm>

namespace {

// Without a picture rate a second is taken as 25 pictures.
constexpr std::int64_t kPicturesPerSecondUnknown = 25;

// The picture nearest to the time a second away: as many pictures as the
// rate rounded, since every picture lasts as long.
std::int64_t OneSecondFrom(std::int64_t current, const PictureLine& line, int direction) {
  // Adding half the denominator before dividing rounds to the nearest whole number: 30000/1001
  // gives 61001 / 2002 = 30, where plain division would give 29.
  const std::int64_t per_second =
      line.rate ? (2 * std::int64_t{line.rate->numerator} + line.rate->denominator) / (2 * line.rate->denominator)
                : kPicturesPerSecondUnknown;
  return current + direction * per_second;
}

std::int64_t NextIntra(std::int64_t current, const PictureLine& line) {
  const auto after = std::upper_bound(line.intra_pictures.begin(), line.intra_pictures.end(), current,
                                      [](std::int64_t value, std::uint32_t picture) { return value < picture; });
  return after == line.intra_pictures.end() ? current : *after;
}

std::int64_t PreviousIntra(std::int64_t current, const PictureLine& line) {
  const auto at_or_after = std::lower_bound(line.intra_pictures.begin(), line.intra_pictures.end(), current,
                                            [](std::uint32_t picture, std::int64_t value) { return picture < value; });
  return at_or_after == line.intra_pictures.begin() ? current : *(at_or_after - 1);
}

// None means the key is no move, which lets ActOnKey go on to its other keys. Shift changes the
// arrows alone; Shift+Home still goes to 0.
std::optional<std::int64_t> MoveOf(int key, bool shift, std::int64_t current, const PictureLine& line) {
  switch (key) {
    case Qt::Key_Left:
      return shift ? PreviousIntra(current, line) : current - 1;
    case Qt::Key_Right:
      return shift ? NextIntra(current, line) : current + 1;
    case Qt::Key_PageUp:
      return OneSecondFrom(current, line, -1);
    case Qt::Key_PageDown:
      return OneSecondFrom(current, line, 1);
    case Qt::Key_Home:
      return 0;
    case Qt::Key_End:
      return line.last;
    default:
      return std::nullopt;
  }
}

}  // namespace

EditorKey ActOnKey(int key, Qt::KeyboardModifiers modifiers, std::int64_t current, const PictureLine& line) {
  // Ctrl, Alt or Meta makes the press no action here. The keypad flag is dropped first, as it
  // would otherwise rule out the keypad's arrows.
  const Qt::KeyboardModifiers others = modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  if (others != Qt::NoModifier) return {};
  if (const std::optional<std::int64_t> to = MoveOf(key, modifiers & Qt::ShiftModifier, current, line)) {
    // std::clamp needs an upper bound not below the lower one, so a negative `last` counts as 0.
    // Left at picture 0 is still a Move, to 0.
    return {EditorAction::Move, std::clamp<std::int64_t>(*to, 0, std::max<std::int64_t>(line.last, 0))};
  }
  if (modifiers & Qt::ShiftModifier) return {};
  switch (key) {
    case Qt::Key_I:
      return {EditorAction::SetStart, current};
    case Qt::Key_O:
      return {EditorAction::SetEnd, current};
    case Qt::Key_Space:
      return {EditorAction::Play, current};
    case Qt::Key_F1:
      return {EditorAction::Help, current};
    default:
      return {};
  }
}

const std::vector<KeyHelpRow>& EditorKeyRows() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const std::vector<KeyHelpRow> rows = {
      {QStringLiteral("Left / Right"), QStringLiteral("One picture back / on")},
      {QStringLiteral("Shift+Left / Shift+Right"), QStringLiteral("Previous / next I picture")},
      {QStringLiteral("Page Up / Page Down"), QStringLiteral("One second back / on")},
      {QStringLiteral("Home / End"), QStringLiteral("First / last picture")},
      {QStringLiteral("Left / Right on the filmstrip"), QStringLiteral("Previous / next I picture")},
      {QStringLiteral("Alt+S"), QStringLiteral("Switch the START / END toggle")},
      {QStringLiteral("I"), QStringLiteral("Set START at the current picture")},
      {QStringLiteral("O"), QStringLiteral("Set END at the current picture")},
      {QStringLiteral("Space"), QStringLiteral("Play from the current picture; again to stop")},
      {QStringLiteral("Ctrl+Z / Ctrl+Shift+Z"), QStringLiteral("Undo / redo a change of the marks or the segments")},
      {QStringLiteral("F1"), QStringLiteral("This list of keys")},
  };
  return rows;
}

QString KeysHelpHtml() {
  QString html = QStringLiteral("<table cellpadding=\"3\">");
  for (const KeyHelpRow& row : EditorKeyRows()) {
    html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                .arg(row.keys.toHtmlEscaped(), row.action.toHtmlEscaped());
  }
  return html + QStringLiteral("</table>");
}

QString KeysToolTip() {
  QStringList lines;
  for (const KeyHelpRow& row : EditorKeyRows()) lines << row.keys + QStringLiteral(": ") + row.action;
  return lines.join(QLatin1Char('\n'));
}
