// A Video CD image's track as the track chooser lists it: number, MPEG file,
// length as h:mm:ss.mmm like every other time the window shows, and entries.
#pragma once

#include <QString>

#include "disc/disc_image.h"

// "Track 2: AVSEQ01.DAT, 0:01:05.250, 3 entries".
QString TrackLine(const splicery::DiscTrack& track);
