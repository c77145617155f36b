// A copy of a cdrdao TOC file whose data files are named by full paths, for
// libcdio, which looks a relative data file name up from the working folder
// rather than from the TOC's own folder. Reading through the copy leaves the
// working folder alone, so images open on any thread.
#pragma once

#include <string>

namespace splicery {

class TocFullPaths {
 public:
  // Writes the copy into the temporary folder; Path() is empty when it could not be made.
  explicit TocFullPaths(const std::string& toc_path);
  ~TocFullPaths();
  TocFullPaths(const TocFullPaths&) = delete;
  TocFullPaths& operator=(const TocFullPaths&) = delete;

  const std::string& Path() const { return copy_path_; }

 private:
  std::string copy_path_;
};

// The TOC text with every relative name after FILE or DATAFILE made full from `folder`.
std::string TocTextWithFullPaths(const std::string& text, const std::string& folder);

}  // namespace splicery
