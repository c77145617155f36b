// The banner at the top of the window, drawn rather than shipped as a file.
#pragma once

#include <QPixmap>

// 300 x 75 pixels.
QPixmap BannerArt();
