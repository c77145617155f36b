/*
 * Three exported functions pass their arguments on to the preview writer, the overlap search and
 * the group re-encoder. They hold no state and have no order of calls. A symbol looked up by name
 * carries no type, so each function is checked at compile time against the pointer type its
 * callers use.
 */
#include "pictures/picture_module.h"

#include "join/overlap.h"
#include "pictures/group_reencoder.h"
#include "pictures/overlap_finder.h"
#include "pictures/png_writer.h"

extern "C" bool splicery_write_preview(const splicery::ByteSource& source, const splicery::StreamGeometry& geometry,
                                       const splicery::PictureIndex& index, std::uint32_t number, const char* path,
                                       std::string& failure) {
  // WritePreview returns its error text, empty on success, so `failure` is overwritten either way.
  // `path` must not be null, since a std::string is made from it.
  failure = splicery::WritePreview(source, geometry, index, number, path);
  return failure.empty();
}

// A changed parameter on either side stops the build here instead of breaking the call through the
// looked-up pointer.
static_assert(std::is_same_v<decltype(&splicery_write_preview), splicery::WritePreviewFunction>);

// Only C++ looks the symbol up, by name: the C linkage keeps that name plain.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
extern "C" std::optional<splicery::Overlap> splicery_find_overlap(const splicery::OverlapSide& earlier,
                                                                  const splicery::OverlapSide& later,
                                                                  std::string& failure) {
  return splicery::FindOverlap(earlier, later, failure);
}

static_assert(std::is_same_v<decltype(&splicery_find_overlap), splicery::FindOverlapFunction>);

extern "C" std::optional<splicery::ReencodedGroup> splicery_reencode(const splicery::ReencodeJob& job,
                                                                     std::string& failure) {
  return splicery::ReencodeGroup(job, failure);
}

static_assert(std::is_same_v<decltype(&splicery_reencode), splicery::ReencodeFunction>);
