// A target a run is about to create. One that did not exist before is the
// run's own while it is empty: a run that stops before its first byte
// removes it again. A file the user already had is never removed.
#pragma once

#include <optional>
#include <string>

namespace splicery {

class NewTarget {
 public:
  NewTarget() = default;
  // Looks at `path` now, before the target is created there.
  explicit NewTarget(const std::string& path) { Creating(path); }

  // Told before the target is created, when whether it is new can be seen.
  void Creating(const std::string& path);
  // Once the run has let the target go: removes it when it is the run's own
  // and still empty.
  void RemoveIfUnwritten();

 private:
  std::optional<std::string> created_;
};

}  // namespace splicery
