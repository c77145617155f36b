// A segment of a join whose pictures at its ends are encoded again, as a
// frame-exact cut makes them: what it changes in the writing of its copy.
// The frame-exact layer above makes them; the join's writer asks through this.
#pragma once

#include <string>

#include "exact/cut_inputs.h"
#include "exact/pack_copy.h"
#include "exact/pack_survey.h"
#include "output/pack_sink.h"

namespace splicery {

class PartRefit {
 public:
  virtual ~PartRefit() = default;
  // Before the survey: what the copy leaves out and where it starts and ends.
  virtual void PrepareCut(CutInputs& cut) = 0;
  // The hook that puts the encoded pictures into the copied packs, ahead of the join's own.
  virtual CopiedPackHook& Filler(const CutInputs& cut, const Survey& survey) = 0;
  // Packs after the copy for what its padding had no room for, each passing `after`.
  virtual void WriteOwnPacks(const CutInputs& cut, const Survey& survey, CopiedPackHook& after, PackSink& output) = 0;
  // What was encoded again and what copied, for the log.
  virtual std::string Summary() const = 0;
};

}  // namespace splicery
