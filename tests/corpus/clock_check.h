// The stream clock model's word on a written stream: a target keeps to its
// clock wherever every source it was made from keeps to its own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace splicery::corpus {

// Empty when the target is conformant or some source is not; otherwise what
// `verify` said. Findings of a kind `expected` names (a fault's name as the
// report gives it) do not count, those `verify` leaves unprinted as well.
std::string ClockFaultsWhereTheSourcesHaveNone(const std::filesystem::path& target,
                                               const std::vector<std::filesystem::path>& sources,
                                               const std::vector<std::string>& expected = {});

}  // namespace splicery::corpus
