/*
 * Fits a form laid out at the design resolution to the screen's dots per inch. ScaleToScreen
 * multiplies the place and size of each named control, then the font and size of the form. It
 * starts from the current values, so a second call would scale them again.
 */
#include "screen_scale.h"

#include <QFont>
#include <QWidget>
#include <cmath>

namespace {

int Scaled(int length, double factor) { return static_cast<int>(std::lround(length * factor)); }

void ScaleFont(QWidget* widget, double factor) {
  QFont font = widget->font();
  // A font set in points has a pixel size of -1 and is scaled by its points.
  if (font.pixelSize() > 0) {
    font.setPixelSize(std::max(1, Scaled(font.pixelSize(), factor)));
  } else {
    font.setPointSizeF(font.pointSizeF() * factor);
  }
  widget->setFont(font);
}

// Only the form's own controls: Qt's inner parts of a control (named "qt_...")
// follow their owner.
bool IsFormControl(const QWidget* widget) {
  const QString name = widget->objectName();
  return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

}  // namespace

void ScaleToScreen(QWidget* form, double screen_dots_per_inch) {
  const double factor = screen_dots_per_inch / kDesignDotsPerInch;
  if (factor == 1.0) return;
  for (QWidget* control : form->findChildren<QWidget*>()) {
    if (!IsFormControl(control)) continue;
    const QRect place = control->geometry();
    control->setGeometry(Scaled(place.x(), factor), Scaled(place.y(), factor), Scaled(place.width(), factor),
                         Scaled(place.height(), factor));
    // Other controls inherit their font and follow the form's, scaled last.
    if (control->testAttribute(Qt::WA_SetFont)) ScaleFont(control, factor);
  }
  ScaleFont(form, factor);
  form->resize(Scaled(form->width(), factor), Scaled(form->height(), factor));
}
