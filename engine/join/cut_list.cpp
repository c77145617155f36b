#include "join/cut_list.h"

namespace splicery {

std::variant<EditList, CutListFault> ParseCutList(std::string_view, const std::filesystem::path&) {
  return CutListFault{1, "not read yet"};
}

std::string CutListText(const EditList&) { return {}; }

std::string SourceText(const SourceChoice& source) { return source.path; }

SourceChoice SourceOfText(std::string_view text) { return {std::string(text), {}}; }

}  // namespace splicery
