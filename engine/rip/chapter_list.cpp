/*
 * Numbers the entries from 1 in the order given, one line each; an empty list gives empty text.
 */
#include "rip/chapter_list.h"

#include "numbers/number_text.h"

namespace splicery {

std::string ChapterListText(const std::vector<std::int64_t>& entry_milliseconds) {
  std::string text;
  int number = 0;
  for (const std::int64_t milliseconds : entry_milliseconds) {
    text += MillisecondsText(milliseconds) + " Entry " + std::to_string(++number) + "\n";
  }
  return text;
}

}  // namespace splicery
