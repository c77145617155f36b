// The copy of an exact cut's packs after its lead-in: each pack keeps its
// size; the video before the I picture and after the last picture, and the
// audio frames left out, become padding inside it.
#pragma once

#include <cstdint>
#include <span>

#include "bytes/engine_host.h"
#include "exact/cut_inputs.h"
#include "exact/pack_survey.h"
#include "output/pack_sink.h"

namespace splicery {

// Sees each pack (or the piece of one the reader gives) after its packets
// are rewritten and before it is written.
class CopiedPackHook {
 public:
  virtual ~CopiedPackHook() = default;
  // `with_pack_header`: the bytes start with the pack's header; `logical`:
  // where they lie in the source's logical stream.
  virtual void Rewrite(std::span<std::uint8_t> bytes, bool with_pack_header, std::int64_t logical) = 0;
};

// False on a user break.
bool CopyCutPacks(const CutInputs& cut, const Survey& survey, PackSink& output, EngineHost& host,
                  CopiedPackHook* hook = nullptr);

}  // namespace splicery
