// How soon the first of the packs waiting in order must go out so that, sent
// one after another, none goes out after its latest clock: each pack counts
// its latest clock less the clock the packs before it take, from a fixed
// point; the least of these from the first pack on, moved to the first
// pack's place, is the answer. Packs come at the end and leave from the
// front, so the least is kept as they do, without going over them all.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace splicery {

class ClockSlack {
 public:
  void Clear() { values_.clear(); }
  // A pack after all the others, with its latest clock less the clock before it.
  void Append(const void* pack, std::int64_t value) {
    // One that comes later and is no greater hides it for as long as both wait.
    while (!values_.empty() && values_.back().second >= value) values_.pop_back();
    values_.emplace_back(pack, value);
  }
  // The first pack leaves.
  void Leave(const void* pack) {
    if (!values_.empty() && values_.front().first == pack) values_.pop_front();
  }
  std::optional<std::int64_t> Least() const {
    if (values_.empty()) return std::nullopt;
    return values_.front().second;
  }

 private:
  std::deque<std::pair<const void*, std::int64_t>> values_;
};

}  // namespace splicery
