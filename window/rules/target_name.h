// The name the save dialog offers for a target that is not chosen yet: the
// source's stem, "-track03" for a disc image's track, "-000120-000480" for
// the pictures page 2 left set, then ".mpg"; in the source's folder when
// that can be written.
#pragma once

#include <QString>
#include <optional>
#include <utility>

QString SuggestedTargetName(const QString& source, std::optional<int> track,
                            std::optional<std::pair<int, int>> pictures);
