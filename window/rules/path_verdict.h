// Whether page 1's source and target, typed or chosen, can be opened, and
// if not, why: a line shown beside the edit that names the file.
#pragma once

#include <QString>
#include <optional>

class PathVerdict {
 public:
  // `track` is the track of a disc image source. An empty path has no
  // problem: NEXT waits for it anyway.
  PathVerdict(const QString& source, std::optional<int> track, const QString& target);

  QString SourceProblem() const { return source_problem_; }
  QString TargetProblem() const { return target_problem_; }
  bool AllowsNext() const;

 private:
  static QString ProblemOfSource(const QString& source, std::optional<int> track);
  static QString ProblemOfTarget(const QString& target, const QString& source);

  bool both_named_;
  QString source_problem_;
  QString target_problem_;
};
