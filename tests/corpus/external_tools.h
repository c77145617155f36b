// Running the programs the corpus tests compare against: ffmpeg, ffprobe,
// cdxa2mpeg and splicery-cli.
#pragma once

#include <string>
#include <vector>

namespace splicery::corpus {

struct CommandResult {
  int exit_status = -1;
  std::string out;
  std::string err;
};

// Runs the program with the arguments, without a shell, and collects both outputs.
CommandResult RunCommand(const std::vector<std::string>& arguments);

// Whether a program of that name is on PATH.
bool ToolAvailable(const std::string& program);

}  // namespace splicery::corpus
