/*
 * Reads and writes the source field of a cut list. On the way in, the track is split off the raw
 * field before the escapes are decoded, since only the raw text shows whether a '#' was escaped;
 * on the way out, the path is escaped first and the track's plain '#' added last.
 */
#include "join/cut_list_source.h"

#include "join/source_text.h"

namespace splicery {

namespace {

// Whether the text ends in an odd run of backslashes, which escapes what follows.
bool EndsInEscape(std::string_view text) {
  // Backslashes pair up: in take\\#2 the two make one backslash and the '#' names a track, in
  // take\#2 the single one takes the '#'.
  std::size_t backslashes = 0;
  while (backslashes < text.size() && text[text.size() - 1 - backslashes] == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

char EscapedCharacter(char code) {
  switch (code) {
    case 't':
      return '\t';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 's':
      return ' ';
    default:
      return code;
  }
}

// A backslash and '#' decode to themselves, so the comparison alone would miss them.
bool IsEscapeCode(char code) { return code == '\\' || code == '#' || EscapedCharacter(code) != code; }

std::string Unescaped(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && IsEscapeCode(text[i + 1])) {
      plain += EscapedCharacter(text[++i]);
    } else {
      plain += text[i];
    }
  }
  return plain;
}

std::string Escaped(std::string_view path) {
  std::string field;
  field.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    // The path "a " with track 2 becomes a\s#2; with a plain space there, the '#' would start a
    // comment.
    const bool at_an_end = i == 0 || i + 1 == path.size();
    if (c == '\\' || c == '#') {
      field += '\\';
      field += c;
    } else if (c == '\t') {
      field += "\\t";
    } else if (c == '\n') {
      field += "\\n";
    } else if (c == '\r') {
      field += "\\r";
    } else if (c == ' ' && at_an_end) {
      field += "\\s";
    } else {
      field += c;
    }
  }
  return field;
}

}  // namespace

SourceChoice CutListSourceOf(std::string_view field, const std::filesystem::path& folder) {
  SourceChoice source = SourceOfText(field);
  if (source.track && EndsInEscape(source.path)) source = {std::string(field), std::nullopt};
  source.path = Unescaped(source.path);
  // An empty path stays empty, as joining it would give the folder itself.
  if (!source.path.empty() && std::filesystem::path(source.path).is_relative()) {
    source.path = (folder / source.path).string();
  }
  return source;
}

std::string CutListSourceField(const SourceChoice& source) {
  std::string field = Escaped(source.path);
  if (source.track) field += '#' + std::to_string(*source.track);
  return field;
}

}  // namespace splicery
