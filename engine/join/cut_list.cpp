/*
 * Turns the text of a cut list into segments and back. ParseCutList goes line by line: it cuts off
 * the comment, splits the rest at tabs, and passes the source through CutListSourceOf and the
 * marks through MarkOf. The helpers hand a fault up as a string in a variant, and the first one
 * ends the parse with its line number. Comments have to go before escapes are decoded, as a
 * decoded '#' looks the same as one that starts a comment.
 */
#include "join/cut_list.h"

#include <vector>

#include "join/cut_list_source.h"
#include "join/picture_mark_text.h"

namespace splicery {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Texts quoted in a fault are cut to this many bytes, so that one long line
// does not flood the log.
constexpr std::size_t kQuotedBytes = 60;

std::string Quoted(std::string_view text) {
  if (text.size() <= kQuotedBytes) return '"' + std::string(text) + '"';
  // The text is longer than 60 bytes here, so text[60] can be read. If that byte continues a
  // character, the cut moves back to the character's first byte and drops it whole.
  std::size_t end = kQuotedBytes;
  // Back to the start of a UTF-8 character.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return '"' + std::string(text.substr(0, end)) + "...\"";
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text before the comment: a '#' that starts the line or follows a space
// or a tab; one after a backslash is escaped.
std::string_view BeforeComment(std::string_view line) {
  // In "disc.iso#2 # intro" the first '#' follows an 'o' and stays, while the second follows a
  // space and ends the text; the space before it is left for the caller to trim.
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;
    } else if (line[i] == '#' && (i == 0 || IsBlank(line[i - 1]))) {
      return line.substr(0, i);
    }
  }
  return line;
}

std::string_view TrimmedSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Gives one field more than there are tabs, so two tabs in a row enclose an empty field.
std::vector<std::string_view> FieldsOf(std::string_view content) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = content.find('\t', start);
    fields.push_back(TrimmedSpaces(content.substr(start, tab - start)));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

std::variant<PictureMark, std::string> MarkOf(std::string_view field) {
  if (const std::optional<PictureMark> mark = PictureMarkOfText(field)) return *mark;
  return Quoted(field) + " is neither a picture number nor a time (h:mm:ss.mmm)";
}

// The segment of a line's text without its comment, or why there is none.
std::variant<Segment, std::string> SegmentOf(std::string_view content, const std::filesystem::path& folder) {
  const std::vector<std::string_view> fields = FieldsOf(content);
  if (fields.size() < 2 || fields.size() > 3) {
    return std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
           " where SOURCE<TAB>FIRST<TAB>LAST or SOURCE<TAB>FIRST are needed (tabs separate them)";
  }
  if (fields[0].find('\0') != std::string_view::npos) return "the source holds a NUL byte";
  Segment segment{CutListSourceOf(fields[0], folder), {}, {}};
  // The resolved source is checked, but the message quotes the field as the list has it.
  if (const std::optional<std::string> fault = SourceFault(segment.source)) return Quoted(fields[0]) + ' ' + *fault;

  const auto first = MarkOf(fields[1]);
  if (const auto* why = std::get_if<std::string>(&first)) return *why;
  segment.first = std::get<PictureMark>(first);
  if (fields.size() == 2) return segment;
  const auto last = MarkOf(fields[2]);
  if (const auto* why = std::get_if<std::string>(&last)) return *why;
  segment.last = std::get<PictureMark>(last);
  // A picture number and a time cannot be ordered without the picture rate, so marks are compared
  // only within one unit. FIRST 12 with LAST 12 passes.
  if (segment.first.unit == segment.last->unit && segment.first.value > segment.last->value) {
    return "FIRST " + Quoted(fields[1]) + " is after LAST " + Quoted(fields[2]);
  }
  return segment;
}

}  // namespace

std::variant<EditList, CutListFault> ParseCutList(std::string_view text, const std::filesystem::path& folder) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  EditList list;
  int number = 0;
  while (!text.empty()) {
    // Blank and comment lines count too, so that the number in a fault is the line's place in the
    // file.
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // A tab left after FIRST goes as well: the line then has two fields and runs to the source's
    // end, instead of having an empty LAST.
    std::string_view content = BeforeComment(line);
    while (!content.empty() && IsBlank(content.back())) content.remove_suffix(1);
    if (TrimmedSpaces(content).empty()) continue;
    auto segment = SegmentOf(content, folder);
    if (auto* why = std::get_if<std::string>(&segment)) {
      return CutListFault{number, "Cut list line " + std::to_string(number) + ": " + *why};
    }
    list.segments.push_back(std::move(std::get<Segment>(segment)));
  }
  if (list.segments.empty()) return CutListFault{0, "Cut list: no segment"};
  return list;
}

std::string CutListText(const EditList& list) {
  // The heading starts with '#', so ParseCutList passes over it. An empty list gives this line
  // alone, which reads back as the fault "no segment".
  std::string text = "# SOURCE<TAB>FIRST<TAB>LAST: picture numbers or h:mm:ss.mmm; without LAST to the end\n";
  for (const Segment& segment : list.segments) {
    text += CutListSourceField(segment.source) + '\t' + PictureMarkText(segment.first);
    if (segment.last) text += '\t' + PictureMarkText(*segment.last);
    text += '\n';
  }
  return text;
}

}  // namespace splicery
