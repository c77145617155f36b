// The target page 1's NEXT creates. One that did not exist before is the
// window's own while it is empty: going back, quitting, or a write that
// stopped before its first byte removes it again. A file the user already
// had is never removed.
#pragma once

#include <optional>
#include <string>

class NewTarget {
 public:
  // Told before the target is created, when whether it is new can be seen.
  void Creating(const std::string& path);
  // Once the window has let the target go: removes it when it is the
  // window's own and still empty.
  void RemoveIfUnwritten();

 private:
  std::optional<std::string> created_;
};
