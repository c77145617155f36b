// Runs splicery-cli as a child process (no shell: the arguments go to execv
// as they are), with standard output and error captured in files.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "temp_file.h"

namespace splicery {

struct CliResult {
  bool exited = false;
  int status = -1;    // exit status when it exited
  int signal = 0;     // the signal that ended it otherwise
  bool hung = false;  // still running at the deadline, then killed
  std::string out;
  std::string err;
};

struct CliLimits {
  // RLIMIT_FSIZE of the child, set before it starts the program.
  std::optional<rlim_t> file_size = std::nullopt;
};

// `text` with the paths of a test's folder in place of its marks: "{folder}"
// the folder itself, "{absent}" a file not there, "{target}" and "{list}" the
// target and the cut list a test writes there.
inline std::string WithFolderPaths(std::string text, const TempFolder& folder) {
  for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{absent}", folder.Path("absent.mpg")},
                                    {"{target}", folder.Path("target.mpg")},
                                    {"{list}", folder.Path("cuts.txt")},
                                    {"{folder}", folder.Path("")}}) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
      text.replace(at, mark.size(), value);
    }
  }
  return text;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class CliProcess {
 public:
  CliProcess(const std::vector<std::string>& args, const TempFolder& folder, CliLimits limits = {})
      : out_path_(folder.Path("cli.out")), err_path_(folder.Path("cli.err")) {
    std::vector<std::string> all{SPLICERY_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const int out = ::open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls between fork and exec.
      ::dup2(out, STDOUT_FILENO);
      ::dup2(err, STDERR_FILENO);
      if (limits.file_size) {
        const rlimit limit{*limits.file_size, *limits.file_size};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out);
    ::close(err);
  }

  pid_t Pid() const { return pid_; }

  // A run that has not ended by the deadline is killed, so that a program
  // that never ends shows as a failure instead of stopping the suite.
  CliResult Wait(std::chrono::seconds deadline = std::chrono::seconds(120)) {
    CliResult result;
    int wait_status = 0;
    const auto give_up = std::chrono::steady_clock::now() + deadline;
    while (::waitpid(pid_, &wait_status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > give_up) {
        result.hung = true;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &wait_status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    result.exited = WIFEXITED(wait_status);
    if (result.exited) result.status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
    const auto text = [](const std::string& path) {
      const std::vector<std::uint8_t> bytes = TempFolder::Read(path);
      return std::string(bytes.begin(), bytes.end());
    };
    result.out = text(out_path_);
    result.err = text(err_path_);
    return result;
  }

 private:
  std::string out_path_;
  std::string err_path_;
  pid_t pid_ = -1;
};

// Whether the process has a handler for SIGINT, from the SigCgt mask in /proc.
inline bool CatchesInterrupt(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1;
  }
  return false;
}

inline CliResult RunCli(const std::vector<std::string>& args, const TempFolder& folder, CliLimits limits = {},
                        std::chrono::seconds deadline = std::chrono::seconds(120)) {
  return CliProcess(args, folder, limits).Wait(deadline);
}

}  // namespace splicery
