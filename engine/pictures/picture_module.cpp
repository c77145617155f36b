#include "pictures/picture_module.h"

#include "pictures/png_writer.h"

extern "C" bool splicery_write_preview(const splicery::ByteSource& source, const splicery::StreamGeometry& geometry,
                                       const splicery::PictureIndex& index, std::uint32_t number, const char* path,
                                       std::string& failure) {
  failure = splicery::WritePreview(source, geometry, index, number, path);
  return failure.empty();
}

static_assert(std::is_same_v<decltype(&splicery_write_preview), splicery::WritePreviewFunction>);
