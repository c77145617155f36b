// A decoded RGB picture as an image the window can show.
#pragma once

#include <QImage>

#include "pictures/picture_decoder.h"

// Null when the picture is not there.
QImage ImageOf(const splicery::RgbPicture& picture);
