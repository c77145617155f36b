// A whole disc image ripped into a folder: every MPEG track as a plain MPEG
// file named by a template, its entry points as a chapter list beside it, and
// the report `{image}.report.json`, written again after every track so that
// an interrupted rip can be resumed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace splicery {

struct DiscRipRequest {
  std::string image_path;
  std::string folder;
  std::string name_template;  // see output_name.h
  // Skips a track whose output and chapters the folder's report lists and whose output still matches it.
  bool resume = false;
  int retries = 0;
  const std::atomic<bool>* cancel = nullptr;
  std::function<void(const std::string& line)> log;
  // The track's place among the disc's tracks (0 on), its sectors done and its sectors.
  std::function<void(int track_index, int track_count, std::int64_t done, std::int64_t total)> progress;
};

enum class DiscRipOutcome {
  Written,         // every track written, no damage
  WrittenDamaged,  // every track written; damaged sectors are named in the report
  Failed,          // the image, the folder or a track failed; the log says why
  Cancelled,
};

struct DiscRipResult {
  DiscRipOutcome outcome = DiscRipOutcome::Failed;
  std::string report_path;  // empty when no report was written
};

DiscRipResult RipDisc(const DiscRipRequest& request);

}  // namespace splicery
