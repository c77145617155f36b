// Page 2's keys for the current picture: where each move takes it and what
// the other keys do. Pictures are numbered as the track bar numbers its
// frames; the I pictures come from the index, when there is one.
#pragma once

#include <QString>
#include <Qt>
#include <cstdint>
#include <optional>
#include <vector>

#include "mpeg/frame_time_text.h"

enum class EditorAction { None, Move, SetStart, SetEnd, Play, Help };

struct EditorKey {
  EditorAction action = EditorAction::None;
  std::int64_t picture = 0;  // where a move goes
};

// What the keys move over: pictures 0 to `last`.
struct PictureLine {
  std::int64_t last = 0;
  std::optional<splicery::PictureRate> rate;
  std::vector<std::uint32_t> intra_pictures;  // ascending
};

// What a key press does at the current picture; moves stay within the line.
EditorKey ActOnKey(int key, Qt::KeyboardModifiers modifiers, std::int64_t current, const PictureLine& line);

// One row of the keys' help: the keys as written, and what they do.
struct KeyHelpRow {
  QString keys;
  QString action;
};
const std::vector<KeyHelpRow>& EditorKeyRows();
// The rows as a table for the help window, and as lines for tooltips.
QString KeysHelpHtml();
QString KeysToolTip();
