// Running the programs the corpus tests compare against: ffmpeg, ffprobe,
// cdxa2mpeg and splicery-cli.
#pragma once

#include <filesystem>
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

// What vcdimager finds wrong when it authors `stream` as a Video CD track in
// `folder`: its warning lines, less the one that a track under a second is
// short for a disc; its error when it fails. Empty when it takes the track.
std::string VideoCdTrackComplaints(const std::filesystem::path& stream, const std::filesystem::path& folder);

}  // namespace splicery::corpus
