/*
 * Formats a picture's number, type letter and time with the helpers PictureDescription uses, so
 * both texts agree.
 */
#include "rules/strip_picture_text.h"

QString StripPictureText(std::uint32_t number, splicery::PictureCodingType type, splicery::PictureRate rate) {
  return QStringLiteral("picture %1, %2, %3")
      .arg(number)
      .arg(QChar::fromLatin1(splicery::PictureTypeLetter(type)))
      .arg(QString::fromStdString(splicery::MillisecondTimeText(number, rate)));
}
