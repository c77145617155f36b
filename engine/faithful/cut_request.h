// What the user asks a write for, as the front end took it in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace splicery {

struct CutRequest {
  // The frame texts as typed; the writer converts them, and a text that is
  // not an integer stops the write before anything is written.
  std::string start_frame_text = "0";
  // No text asks for the source's last frame.
  std::optional<std::string> end_frame_text;
  // Named in the log; the target itself is already open.
  std::string target_name;
  // A cut by the picture index from an I picture to the last frame, clean
  // at both ends (exact_cut.h), instead of one estimated from the mux rate.
  bool exact = false;
  // A cut of exactly the frames asked for, the pictures between each mark
  // and the nearest I picture encoded again (frame_exact_cut.h).
  bool frame_exact = false;
};

// The frames a write copies, as converted from the request.
struct FrameRange {
  std::int32_t start = 0;
  std::int32_t end = 0;
};

}  // namespace splicery
