/*
 * Rewrites the data file names in a TOC text and keeps the result in a temporary file for as long
 * as a TocFullPaths object lives. The constructor reads the TOC, passes it with its own folder to
 * TocTextWithFullPaths and writes the outcome under a unique name. The text is scanned one
 * character at a time and copied unchanged except for the names after a keyword. Only a completely
 * written copy gets its path stored, and the destructor deletes it, so the object must outlive
 * whoever opens the file by that path.
 */
#include "disc/toc_full_paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace splicery {

namespace {

// TOC files are small; a larger one is no TOC.
constexpr std::streamsize kLargestToc = 1 << 20;

// A descriptor of the copy being written, closed however the writing ends.
struct ClosedAtEnd {
  int descriptor;
  ~ClosedAtEnd() {
    if (descriptor >= 0) ::close(descriptor);
  }
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The quoted name after the keyword at `at` made full; `at` moves past it.
void MakeNameFull(const std::string& text, std::size_t& at, std::size_t keyword_size, const std::string& folder,
                  std::string& out) {
  // With folder /cd, FILE "a.bin" 0 becomes FILE "/cd/a.bin" 0. The closing quote is not copied
  // here: `at` is left on it and the caller's loop copies it with the rest.
  std::size_t quote = at + keyword_size;
  while (quote < text.size() && IsSpace(text[quote])) ++quote;
  const std::size_t close = quote < text.size() && text[quote] == '"' ? text.find('"', quote + 1) : std::string::npos;
  // Without a quoted name, only the keyword is copied. `at` still moves on, which keeps the
  // caller's loop from meeting the same keyword again.
  if (close == std::string::npos) {
    out.append(text, at, keyword_size);
    at += keyword_size;
    return;
  }
  const std::string name = text.substr(quote + 1, close - quote - 1);
  // Absolute names, an empty name and "-" stay as written.
  const bool relative = !name.empty() && name[0] != '/' && name != "-";
  const std::string full = relative ? (std::filesystem::path(folder) / name).string() : name;
  out.append(text, at, quote + 1 - at);
  // A quote in the folder's path would end the name too early in the TOC, so the name then stays
  // relative.
  out += full.find('"') == std::string::npos ? full : name;
  at = close;
}

bool StartsKeyword(const std::string& text, std::size_t at, std::string_view keyword) {
  if (text.compare(at, keyword.size(), keyword) != 0) return false;
  // The keyword must stand as a word of its own. This keeps the FILE inside DATAFILE from
  // matching, since an A comes before it.
  const bool starts_word = at == 0 || IsSpace(text[at - 1]);
  const std::size_t after = at + keyword.size();
  return starts_word && after < text.size() && IsSpace(text[after]);
}

}  // namespace

std::string TocTextWithFullPaths(const std::string& text, const std::string& folder) {
  std::string out;
  out.reserve(text.size() + 256);
  std::size_t at = 0;
  bool in_comment = false;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '\n') in_comment = false;
    // Keywords in a comment are left alone until the line ends. The comment text itself is still
    // copied.
    if (!in_comment && c == '/' && text.compare(at, 2, "//") == 0) in_comment = true;
    if (!in_comment && (StartsKeyword(text, at, "DATAFILE") || StartsKeyword(text, at, "FILE"))) {
      MakeNameFull(text, at, text[at] == 'D' ? 8 : 4, folder, out);
      continue;
    }
    out += c;
    ++at;
  }
  return out;
}

TocFullPaths::TocFullPaths(const std::string& toc_path) {
  std::ifstream in(toc_path, std::ios::binary);
  if (!in.is_open()) return;
  std::string text(static_cast<std::size_t>(kLargestToc), '\0');
  in.read(text.data(), kLargestToc);
  // A short read sets the stream's fail bit at the end of the file, so only bad() counts as an
  // error. A full buffer means the file has at least kLargestToc bytes, and it is refused rather
  // than cut.
  if (in.bad() || in.gcount() >= kLargestToc) return;
  text.resize(static_cast<std::size_t>(in.gcount()));
  const std::filesystem::path whole = std::filesystem::absolute(toc_path);
  const std::string copy = TocTextWithFullPaths(text, whole.parent_path().string());

  const char* temporary = std::getenv("TMPDIR");
  std::string name = std::string(temporary && *temporary ? temporary : "/tmp") + "/splicery-XXXXXX.toc";
  std::size_t written = 0;
  {
    // The 4 is the length of ".toc", which must stay after the X characters that mkostemps
    // replaces in `name`. O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const ClosedAtEnd file{::mkostemps(name.data(), 4, O_CLOEXEC)};
    if (file.descriptor < 0) return;
    // write may take only part of the data, so the loop goes on from what was written. An error
    // leaves `written` short, and the partial file is deleted below.
    while (written < copy.size()) {
      const ssize_t now = ::write(file.descriptor, copy.data() + written, copy.size() - written);
      if (now <= 0) break;
      written += static_cast<std::size_t>(now);
    }
  }
  if (written == copy.size()) {
    copy_path_ = name;
  } else {
    ::unlink(name.c_str());
  }
}

TocFullPaths::~TocFullPaths() {
  if (!copy_path_.empty()) ::unlink(copy_path_.c_str());
}

}  // namespace splicery
