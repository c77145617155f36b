#include "rules/hover_tip_place.h"

#include <algorithm>

namespace {

// Between the pointer and the tip.
constexpr int kGap = 12;
// How far below the pointer Qt puts a tooltip's top.
constexpr int kToolTipDrop = 16;

}  // namespace

QPoint HoverTipPlace(QPoint pointer, QSize tip, QRect screen, int tooltip_height) {
  QPoint place(pointer.x() + kGap, pointer.y() - kGap - tip.height());
  if (place.x() + tip.width() > screen.right() + 1) place.setX(pointer.x() - kGap - tip.width());
  if (place.y() < screen.top()) place.setY(pointer.y() + kToolTipDrop + tooltip_height + kGap / 2);
  place.setX(std::clamp(place.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - tip.width())));
  place.setY(std::clamp(place.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - tip.height())));
  return place;
}
