// Files in a fresh temporary folder, removed with it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "whole_file.h"

namespace splicery {

// Creates a uniquely named folder and deletes it with its contents on destruction, so paths from
// Path and Write are good only while the object lives.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "splicery-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs a writable buffer.
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    // With an error_code, a failed removal doesn't throw out of the destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string Path(const std::string& name) const { return (path_ / name).string(); }

  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const std::string path = Path(name);
    // The unnamed stream closes when this statement ends, so the file can be read once the path is
    // returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  static std::vector<std::uint8_t> Read(const std::string& path) {
    return ReadWholeFile<std::vector<std::uint8_t>>(path);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace splicery
