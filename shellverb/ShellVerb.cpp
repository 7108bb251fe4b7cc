// The library the client loads to offer "Send to Talvix" in file managers:
// registering installs the actions, unregistering removes them.
#include "ActionFiles.h"
#include "HandOff.h"

#include <cstdio>
#include <string>

#include <dlfcn.h>

#include <wx/intl.h>
#include <wx/string.h>

namespace {

constexpr long kOk = 0;
constexpr long kFail = 0x80004005L;  // the usual "unspecified failure"

/// The folder this library was loaded from; the hand-off command lies beside it.
std::string OwnFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || !info.dli_fname)
        return std::string();
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

/// The verb in the client's language when the loading process has one.
std::string VerbText()
{
    const wxString text = wxGetTranslation(talvix::shellverb::kVerbText);
    return std::string(text.utf8_str());
}

}  // namespace

extern "C" __attribute__((visibility("default"))) long DllRegisterServer()
{
    const std::string folder = OwnFolder();
    const std::string data = talvix::shellverb::UserDataFolder();
    if (folder.empty() || folder.front() != '/' || data.empty())
        return kFail;
    std::string error;
    const std::string command = folder + "/" + talvix::shellverb::kSendToProgram;
    if (!talvix::shellverb::InstallActionFiles(data, command, VerbText(), &error)) {
        std::fprintf(stderr, "shellverb: %s\n", error.c_str());
        return kFail;
    }
    return kOk;
}

extern "C" __attribute__((visibility("default"))) long DllUnregisterServer()
{
    const std::string data = talvix::shellverb::UserDataFolder();
    if (data.empty())
        return kFail;
    talvix::shellverb::RemoveActionFiles(data, VerbText());
    return kOk;
}
