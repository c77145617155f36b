#include "picture_module_loader.h"

#include <dlfcn.h>

#include <filesystem>

namespace splicery {

// Beside the program's folder, as the build and an installation both lay it
// out: bin/splicery-cli and lib/splicery/splicery-pictures.so.
WritePreviewFunction LoadPreviewWriter(std::string& failure) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    failure = "can't tell where the program lies: " + error.message();
    return nullptr;
  }
  const std::filesystem::path module = program.parent_path().parent_path() / "lib" / "splicery" / kPictureModuleName;
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    failure = std::string("can't load the picture decoder: ") + ::dlerror();
    return nullptr;
  }
  auto* writer = reinterpret_cast<WritePreviewFunction>(::dlsym(handle, kWritePreviewSymbol));
  if (writer == nullptr) failure = std::string("the picture decoder is incomplete: ") + ::dlerror();
  return writer;
}

}  // namespace splicery
