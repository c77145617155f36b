// How soon the first of the packs waiting in order must go out so that, sent
// one after another, none goes out after its latest clock: each pack counts
// its latest clock less the clock the packs before it take, from a fixed
// point; the least of these from the first pack on, moved to the first
// pack's place, is the answer. Packs mostly come at the end and leave from
// the front, so the least is kept as they do, without going over them all;
// where one comes or leaves inside, the packs after it are counted again.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <tuple>

namespace splicery {

// A pack's place in the order: by its key, then by when it came.
struct SlackPlace {
  std::int64_t key = 0;
  std::uint64_t serial = 0;
  auto operator<=>(const SlackPlace&) const = default;
};

class ClockSlack {
 public:
  // A pack after all those counted, with its latest clock less the clock before it.
  void Append(SlackPlace place, std::int64_t value) {
    // One that comes later and is no greater hides it for as long as both wait.
    while (!values_.empty() && values_.back().value >= value) values_.pop_back();
    values_.push_back({place, value});
  }
  // The first pack leaves.
  void Leave(SlackPlace place) {
    if (!values_.empty() && values_.front().place == place) values_.pop_front();
  }
  // Forgets the packs from `place` on, to count them again.
  void DropFrom(SlackPlace place) {
    while (!values_.empty() && values_.back().place >= place) values_.pop_back();
  }
  std::optional<std::int64_t> Least() const {
    if (values_.empty()) return std::nullopt;
    return values_.front().value;
  }

 private:
  struct Value {
    SlackPlace place;
    std::int64_t value;
  };
  std::deque<Value> values_;
};

}  // namespace splicery
