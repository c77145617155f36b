#include "picture_module_loader.h"

#include <dlfcn.h>

#include <filesystem>

namespace splicery {

namespace {

// Beside the program's folder, as the build and an installation both lay it
// out: bin/splicery-cli and lib/splicery/splicery-pictures.so.
void* LoadModuleSymbol(const char* symbol, std::string& failure) {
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
  void* found = ::dlsym(handle, symbol);
  if (found == nullptr) failure = std::string("the picture decoder is incomplete: ") + ::dlerror();
  return found;
}

}  // namespace

WritePreviewFunction LoadPreviewWriter(std::string& failure) {
  return reinterpret_cast<WritePreviewFunction>(LoadModuleSymbol(kWritePreviewSymbol, failure));
}

FindOverlapFunction LoadOverlapFinder(std::string& failure) {
  return reinterpret_cast<FindOverlapFunction>(LoadModuleSymbol(kFindOverlapSymbol, failure));
}

ReencodeFunction LoadReencoder(std::string& failure) {
  return reinterpret_cast<ReencodeFunction>(LoadModuleSymbol(kReencodeSymbol, failure));
}

}  // namespace splicery
