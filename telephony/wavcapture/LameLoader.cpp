/*
 * Opens the encoder library that lies beside the module holding this code and collects its
 * functions by name into one table. LoadLame builds the path, loads the library and publishes
 * handle and table together, under a mutex, only once the required functions are found. A failed
 * attempt leaves nothing behind, so the next call tries again.
 */
#include "LameLoader.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

namespace wavcapture {
namespace {

std::string EncoderPathBesideThisModule()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LoadLame), &info) == 0 || !info.dli_fname)
        return {};
    std::string folder = info.dli_fname;
    // The main program may be named as it was started; its real file is absolute.
    if (folder.empty() || folder[0] != '/') {
        // On failure the path is empty, which ends in the empty result below.
        std::error_code error;
        folder = std::filesystem::read_symlink("/proc/self/exe", error).string();
    }
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos || folder[0] != '/')
        return {};
    // "/opt/app/libwav.so" becomes "/opt/app/liblame_enc.so".
    return folder.substr(0, slash + 1) + "liblame_enc.so";
}

template <typename Function>
bool Lookup(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

} // namespace

const LameInterface* LoadLame(std::string& error)
{
    static std::mutex lock;
    static void* library = nullptr;
    static LameInterface lame;
    std::lock_guard<std::mutex> guard(lock);
    if (library)
        return &lame;
    const std::string path = EncoderPathBesideThisModule();
    void* loaded = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!loaded) {
        error = "Error loading lame_enc.DLL";
        return nullptr;
    }
    // Filled in a local copy, so a missing function leaves the shared table untouched.
    LameInterface found;
    const bool complete = Lookup(loaded, "beInitStream", found.initStream) &&
                          Lookup(loaded, "beEncodeChunk", found.encodeChunk) &&
                          Lookup(loaded, "beDeinitStream", found.deinitStream) &&
                          Lookup(loaded, "beCloseStream", found.closeStream) &&
                          Lookup(loaded, "beVersion", found.version) &&
                          Lookup(loaded, "beWriteVBRHeader", found.writeVbrHeader);
    if (!complete) {
        dlclose(loaded);
        error = "Unable to get LAME interfaces";
        return nullptr;
    }
    // The result is ignored because this function is optional; callers must check the pointer for
    // null.
    Lookup(loaded, "beWriteInfoTag", found.writeInfoTag);
    lame = found;
    library = loaded;
    return &lame;
}

} // namespace wavcapture
