// The fuzzers' files on disk: one temporary folder per process, holding the
// current input as the source and the target beside it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "bytes/file_source.h"
#include "temp_file.h"

namespace splicery::fuzz {

inline TempFolder& ScratchFolder() {
  static TempFolder folder;
  return folder;
}

// A property of the engine does not hold: stop with the message so that
// libFuzzer records the input as a finding.
[[noreturn]] inline void Violated(const std::string& what) {
  std::fprintf(stderr, "engine property violated: %s\n", what.c_str());
  std::abort();
}

class ScratchSource {
 public:
  explicit ScratchSource(std::string_view bytes) : path_(ScratchFolder().Path("source.dat")) {
    ScratchFolder().Write("source.dat", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }
  ~ScratchSource() { Remove(path_); }
  ScratchSource(const ScratchSource&) = delete;
  ScratchSource& operator=(const ScratchSource&) = delete;

  const std::string& Path() const { return path_; }

  // Every handle of an earlier run is closed by now; one that leaked would
  // still hold the lock and refuse this open.
  std::unique_ptr<ByteSource> Open() const {
    std::unique_ptr<ByteSource> source = FileSource::Open(path_);
    if (!source) Violated("the source cannot be opened: a handle of an earlier run still holds it");
    return source;
  }

  static void Remove(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }

 private:
  std::string path_;
};

}  // namespace splicery::fuzz
