// What page 1's Source edit shows of a source, and what a text typed there
// names. A plain file shows as its path; a disc image's track as the
// image's name and the track, "vcd.cue, track 3".
#pragma once

#include <QString>
#include <optional>

struct NamedSource {
  QString path;
  std::optional<int> track;

  bool operator==(const NamedSource&) const = default;
};

QString SourceEditText(const NamedSource& source);

// The source a typed text names: ", track N" at its end names a track. A
// name without a folder is taken in the folder of `chosen`, the source named
// before, as a track shows its image by name alone.
NamedSource TypedSource(const QString& text, const NamedSource& chosen);
