/*
 * Builds the text for one picture piece by piece, leaving out the time without a rate and the note
 * when the cut is not frame-exact. StartNote plans a cut from the picture to the index's last one
 * and counts the pictures in the plan's head.
 */
#include "rules/picture_description.h"

#include "frame_exact/frame_exact_plan.h"

namespace {

QString StartNote(const splicery::PictureIndex& index, std::uint32_t number) {
  // PictureDescription has already returned for a number past the end, so the index holds a
  // picture here and the subtraction cannot wrap.
  const auto last = static_cast<std::uint32_t>(index.pictures.size() - 1);
  const splicery::FrameExactPlan plan = splicery::PlanFrameExact(index, number, last);
  if (!plan.head) return QStringLiteral("; a cut from here re-encodes nothing");
  // Both ends count: a head from 40 to 44 is 5 pictures.
  const std::uint32_t encoded = plan.head->last - plan.head->first + 1;
  return QStringLiteral("; a cut from here re-encodes %1 picture%2").arg(encoded).arg(encoded == 1 ? "" : "s");
}

}  // namespace

QString PictureDescription(const splicery::PictureIndex& index, std::uint32_t number,
                           std::optional<splicery::PictureRate> rate, bool frame_exact) {
  QString text = QStringLiteral("Picture %1").arg(number);
  if (number >= index.pictures.size()) return text;
  text += QStringLiteral(": ") + QLatin1Char(splicery::PictureTypeLetter(index.pictures[number].Type()));
  if (rate) text += QStringLiteral(", ") + QString::fromStdString(splicery::MillisecondTimeText(number, *rate));
  if (frame_exact) text += StartNote(index, number);
  return text;
}
