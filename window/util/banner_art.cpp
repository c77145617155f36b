/*
 * Draws the banner into a pixmap of fixed size, from back to front: a slanting gradient, the film
 * strip at the left with the disc and blades over it, then the name and the motto. The painter
 * keeps its pen, brush and font from one step to the next, so the order of the settings matters as
 * much as that of the shapes.
 */
#include "util/banner_art.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 75;

// A strip of film: the perforations along both edges.
void PaintFilmStrip(QPainter& painter, const QRect& strip) {
  painter.fillRect(strip, QColor(24, 24, 32));
  painter.setBrush(QColor(235, 235, 225));
  painter.setPen(Qt::NoPen);
  // On a strip 92 wide the holes start at 4, 15 and so on up to 81, eight along each edge; one
  // that would reach the right edge is left out.
  for (int x = strip.left() + 4; x + 6 < strip.right(); x += 11) {
    painter.drawRoundedRect(QRect(x, strip.top() + 3, 6, 5), 1, 1);
    painter.drawRoundedRect(QRect(x, strip.bottom() - 7, 6, 5), 1, 1);
  }
}

}  // namespace

QPixmap BannerArt() {
  QPixmap art(kWidth, kHeight);
  QPainter painter(&art);
  painter.setRenderHint(QPainter::Antialiasing);

  QLinearGradient sky(0, 0, kWidth, kHeight);
  sky.setColorAt(0, QColor(16, 54, 110));
  sky.setColorAt(1, QColor(70, 140, 200));
  painter.fillRect(art.rect(), sky);

  PaintFilmStrip(painter, QRect(0, 0, 92, kHeight));

  // A disc cut by a pair of scissors' blades: the two things the program does.
  painter.setPen(QPen(QColor(230, 230, 240), 2));
  painter.setBrush(QColor(190, 200, 215));
  painter.drawEllipse(QPointF(46, 37.5), 25, 25);
  // The film strip's own colour makes the middle of the disc look like a hole.
  painter.setBrush(QColor(24, 24, 32));
  painter.drawEllipse(QPointF(46, 37.5), 5, 5);
  painter.setPen(QPen(QColor(250, 200, 60), 3, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(20, 14), QPointF(72, 62));
  painter.drawLine(QPointF(20, 62), QPointF(72, 14));

  QFont title(QStringLiteral("Sans Serif"));
  title.setPixelSize(34);
  title.setBold(true);
  painter.setFont(title);
  // The shadow, two pixels right and down, must be drawn before the white text to lie under it.
  painter.setPen(QColor(0, 0, 0, 90));
  painter.drawText(QRect(104, 6, 194, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Splicery"));
  painter.setPen(Qt::white);
  painter.drawText(QRect(102, 4, 194, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Splicery"));

  QFont motto(QStringLiteral("Sans Serif"));
  motto.setPixelSize(12);
  painter.setFont(motto);
  painter.setPen(QColor(220, 235, 250));
  painter.drawText(QRect(104, 48, 194, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Video CD  \u2192  MPEG"));
  return art;
}
