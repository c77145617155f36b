// When each entry point of a track is shown in the output: the time stamp of
// the video packet in the entry's sector, counted from the output's first
// video time stamp. Fed the sectors as the rip reads them, it parses only the
// few it needs; an entry whose sector carries no video time stamp is timed
// by its place, at the disc's 75 sectors a second.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace splicery {

class EntryTimes {
 public:
  // Sectors count from the track file's first sector; the output starts at `first_output_sector`.
  EntryTimes(std::vector<std::int64_t> entry_sectors, std::int64_t first_output_sector);

  // The user data of a sector of the output, in order.
  void See(std::int64_t sector, std::span<const std::uint8_t> user_data);

  // The entries' times in milliseconds from the output's start, in the entries' order.
  std::vector<std::int64_t> Milliseconds() const;

 private:
  std::vector<std::int64_t> entry_sectors_;
  std::int64_t first_output_sector_;
  std::optional<std::uint64_t> first_stamp_;
  std::vector<std::optional<std::uint64_t>> entry_stamps_;
};

}  // namespace splicery
