// The window is laid out at 120 dots per inch; on another screen every size
// bound, margin, spacing and font of the form grows or shrinks by the same factor.
#pragma once

class QWidget;

inline constexpr double kDesignDotsPerInch = 120.0;

void ScaleToScreen(QWidget* form, double screen_dots_per_inch);
