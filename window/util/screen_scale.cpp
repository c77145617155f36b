/*
 * Multiplies the sizes of a form by one factor, the ratio of the screen's density to the design's.
 * ScaleToScreen takes the controls first, then the layouts, then the form's own font and size, and
 * IsFormControl decides which controls and layouts take part. Sizes are changed in place, so a
 * second call would scale them again.
 */
#include "util/screen_scale.h"

#include <QBoxLayout>
#include <QFont>
#include <QGridLayout>
#include <QLayout>
#include <QWidget>
#include <cmath>

namespace {

// Rounds to nearest: 7 at 0.8 is 5.6 and gives 6.
int Scaled(int length, double factor) { return static_cast<int>(std::lround(length * factor)); }

// A bound left at Qt's default (none) stays so.
int ScaledBound(int length, int unbounded, double factor) {
  // Scaling QWIDGETSIZE_MAX down would turn "no limit" into a real one.
  return length == unbounded ? unbounded : Scaled(length, factor);
}

void ScaleFont(QWidget* widget, double factor) {
  QFont font = widget->font();
  // A font set in points reports a pixel size of -1.
  if (font.pixelSize() > 0) {
    font.setPixelSize(std::max(1, Scaled(font.pixelSize(), factor)));
  } else {
    font.setPointSizeF(font.pointSizeF() * factor);
  }
  widget->setFont(font);
}

// The layouts place every control; the sizes they keep to are the form's.
void ScaleSizeBounds(QWidget* control, double factor) {
  const QSize least = control->minimumSize();
  control->setMinimumSize(ScaledBound(least.width(), 0, factor), ScaledBound(least.height(), 0, factor));
  const QSize most = control->maximumSize();
  control->setMaximumSize(ScaledBound(most.width(), QWIDGETSIZE_MAX, factor),
                          ScaledBound(most.height(), QWIDGETSIZE_MAX, factor));
}

void ScaleLayout(QLayout* layout, double factor) {
  const QMargins margins = layout->contentsMargins();
  layout->setContentsMargins(Scaled(margins.left(), factor), Scaled(margins.top(), factor),
                             Scaled(margins.right(), factor), Scaled(margins.bottom(), factor));
  if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
    grid->setHorizontalSpacing(Scaled(grid->horizontalSpacing(), factor));
    grid->setVerticalSpacing(Scaled(grid->verticalSpacing(), factor));
  } else if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
    box->setSpacing(Scaled(box->spacing(), factor));
  }
}

// Only the form's own controls: Qt's inner parts of a control (named "qt_...")
// follow their owner, and the dialogs are windows of their own.
bool IsFormControl(const QWidget* widget, const QWidget* form) {
  const QString name = widget->objectName();
  // `form` must be a top-level window, or window() matches none of its controls.
  return widget->window() == form && !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

}  // namespace

void ScaleToScreen(QWidget* form, double screen_dots_per_inch) {
  // A 96 dpi screen gives 0.8, so a width of 200 becomes 160.
  const double factor = screen_dots_per_inch / kDesignDotsPerInch;
  if (factor == 1.0) return;
  for (QWidget* control : form->findChildren<QWidget*>()) {
    if (!IsFormControl(control, form)) continue;
    ScaleSizeBounds(control, factor);
    // Controls without a font of their own inherit the form's, scaled below.
    if (control->testAttribute(Qt::WA_SetFont)) ScaleFont(control, factor);
  }
  for (QLayout* layout : form->findChildren<QLayout*>()) {
    if (layout->parentWidget() && IsFormControl(layout->parentWidget(), form)) ScaleLayout(layout, factor);
  }
  // This comes after the controls: one that sets only bold takes its size from the form, and would
  // otherwise be scaled twice.
  ScaleFont(form, factor);
  form->resize(Scaled(form->width(), factor), Scaled(form->height(), factor));
}
