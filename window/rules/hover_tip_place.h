// Where the filmstrip's picture tip goes beside the pointer: on the screen,
// off the pointer, and clear of the strip's own tooltip, which Qt puts
// below and to the right of the pointer.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Above the pointer and to its right; at the screen's right edge to its
// left; with no room above, below the tooltip's place (`tooltip_height`
// high, 0 for none); always within `screen`.
QPoint HoverTipPlace(QPoint pointer, QSize tip, QRect screen, int tooltip_height);
