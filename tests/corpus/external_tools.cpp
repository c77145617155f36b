/*
 * Runs outside programs for the tests and turns their exit status and printed text into values
 * that can be compared. RunCommand blocks until the program has ended and only then reads its
 * output back from scratch files, which are removed on return. VideoCdTrackComplaints is built on
 * it and filters what vcdimager prints.
 */
#include "external_tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "whole_file.h"

extern char** environ;

namespace splicery::corpus {

namespace {

// A file in the temporary folder, removed when it goes out of scope.
class ScratchFile {
 public:
  ScratchFile() {
    std::string name = (std::filesystem::temp_directory_path() / "splicery-command-XXXXXX").string();
    // mkstemp replaces the X's in name and creates the file, so commands running at once get
    // different files. Only the path is needed, as the child opens the file itself.
    const int fd = mkstemp(name.data());
    if (fd >= 0) close(fd);
    path_ = name;
  }
  ~ScratchFile() { std::filesystem::remove(path_); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& arguments) {
  // Outputs go to files rather than pipes, so a chatty program never blocks.
  const ScratchFile out;
  const ScratchFile err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A program that reads standard input meets end of file at once instead of waiting for a
  // terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The scratch files already exist, so O_CREAT is not needed and the mode of 0 has no effect.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.Path().c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.Path().c_str(), O_WRONLY | O_TRUNC, 0);

  std::vector<char*> argv;
  // The pointers refer to the caller's strings, which posix_spawnp does not change despite the
  // char* type. The list must hold at least the program's name, since argv[0] is what gets looked
  // up.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  CommandResult result;
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // Follows the shell's convention: exit code 3 gives 3, and death by signal 11 gives 139. When
    // posix_spawnp reports an error, the status stays -1.
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = ReadWholeFile(out.Path());
  result.err = ReadWholeFile(err.Path());
  return result;
}

// An unset PATH is read as an empty one and finds nothing; empty entries are skipped.
bool ToolAvailable(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string VideoCdTrackComplaints(const std::filesystem::path& stream, const std::filesystem::path& folder) {
  // The image files take the stream's name without its extension, so cut.mpg gives cut.cue and
  // cut.bin in the folder.
  const std::string image = (folder / stream.stem()).string();
  const CommandResult made =
      RunCommand({"vcdimager", "-t", "vcd2", "-c", image + ".cue", "-b", image + ".bin", stream.string()});
  if (made.exit_status != 0) return "vcdimager failed: " + made.out + made.err;
  // vcdimager writes its warnings on standard output.
  std::istringstream lines(made.out + made.err);
  std::string complaints;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("WARN") != std::string::npos && line.find("shorter than 75 sectors") == std::string::npos) {
      complaints += line + "\n";
    }
  }
  return complaints;
}

}  // namespace splicery::corpus
