/*
 * Loads the picture module from its place relative to the running program and hands out its
 * functions by symbol name. The preview writer and the overlap finder are loaded during the call,
 * while the re-encoder is loaded once on another thread and reached through a wrapper that waits
 * for it. Failures come back as text for the caller to print.
 */
#include "picture_module_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <future>
#include <optional>

namespace splicery {

namespace {

// Beside the program's folder, as the build and an installation both lay it
// out: bin/splicery-cli and lib/splicery/splicery-pictures.so.
void* LoadModuleSymbol(const char* symbol, std::string& failure) {
  std::error_code error;
  // Gives the real path of the program, so starting it through a link still finds the module.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    failure = "can't tell where the program lies: " + error.message();
    return nullptr;
  }
  // Dropping the file name and then its folder turns /usr/bin/splicery-cli into /usr, and the
  // module is sought in /usr/lib/splicery.
  const std::filesystem::path module = program.parent_path().parent_path() / "lib" / "splicery" / kPictureModuleName;
  // The handle is never closed, because the functions returned point into the module.
  void* handle = ::dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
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

namespace {

struct LoadedReencoder {
  ReencodeFunction function = nullptr;
  std::string failure;
};

std::shared_future<LoadedReencoder>& ReencoderLoad() {
  // A function-local static: the first call starts the thread, and later calls share its result.
  static std::shared_future<LoadedReencoder> load = std::async(std::launch::async, [] {
    LoadedReencoder loaded;
    loaded.function = reinterpret_cast<ReencodeFunction>(LoadModuleSymbol(kReencodeSymbol, loaded.failure));
    return loaded;
  });
  return load;
}

std::optional<ReencodedGroup> ReencodeOnceLoaded(const ReencodeJob& job, std::string& failure) {
  // Blocks until the load has ended; a shared future can be read again for each job.
  const LoadedReencoder& loaded = ReencoderLoad().get();
  if (loaded.function == nullptr) {
    failure = loaded.failure;
    return std::nullopt;
  }
  return loaded.function(job, failure);
}

}  // namespace

ReencodeFunction ReencoderLoadedAlongside() {
  // Called only to start the load; its outcome is looked at when the first job arrives.
  ReencoderLoad();
  return &ReencodeOnceLoaded;
}

}  // namespace splicery
