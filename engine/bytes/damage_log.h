// The problems met while reading a source: the first one in words, and how
// many more followed, for a note beside a partial result.
#pragma once

#include <cstdint>
#include <string>

namespace splicery {

class DamageLog {
 public:
  void Report(std::int64_t file_offset, const std::string& what) {
    if (first_.empty()) first_ = what + " at offset " + std::to_string(file_offset);
    ++count_;
  }

  bool Empty() const { return count_ == 0; }

  // Empty when nothing was reported.
  std::string Note() const {
    if (count_ <= 1) return first_;
    return first_ + " (and " + std::to_string(count_ - 1) + " more problem" + (count_ > 2 ? "s" : "") + ")";
  }

 private:
  std::string first_;
  std::int64_t count_ = 0;
};

}  // namespace splicery
