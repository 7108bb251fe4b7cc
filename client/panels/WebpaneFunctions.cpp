/*
 * Loads the browser library on first use and hands out a table of its functions. Get calls Bind
 * once and then returns the same table. Callers must check an entry for null before using it,
 * since a failed load or lookup leaves it so.
 */
#include "WebpaneFunctions.h"

#include <dlfcn.h>

#include <memory>
#include <type_traits>
#include <vector>

#include <wx/dynlib.h>
#include <wx/filename.h>
#include <wx/log.h>

namespace {

std::vector<std::unique_ptr<wxDynamicLibrary>>& Libraries() {
    // Destroying a wxDynamicLibrary unloads it, which would leave the bound pointers dangling.
    static std::vector<std::unique_ptr<wxDynamicLibrary>> libraries;  // kept loaded
    return libraries;
}

WebpaneFunctions& Bound() {
    static WebpaneFunctions functions;
    return functions;
}

bool& IsBound() {
    static bool bound = false;
    return bound;
}

void Bind(const wxString& path) {
    WebpaneFunctions& f = Bound();
    // The table is reset in place, so references already returned by Get see the new binding.
    f = WebpaneFunctions();
    // Set before loading is tried, so a failure is not retried or logged again on each Get.
    IsBound() = true;
    if (path.empty() || !wxFileExists(path)) {
        wxLogWarning("The work area's browser library is missing: no web pages can open there.");
        return;
    }
    wxLogNull quiet;  // a missing entry point stays null
    auto library = std::make_unique<wxDynamicLibrary>(path, wxDL_NOW);
    if (!library->IsLoaded()) return;
    auto bind = [&](auto& slot, const char* name) {
        // The cast takes its type from the slot, so it follows the signature declared for that
        // function.
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(library->GetSymbol(name));
    };
    bind(f.CreateWebpane, "CreateWebpane");
    bind(f.RegisterGetHWNDFunc, "RegisterGetHWNDFunc");
    bind(f.CloseBrowser, "CloseBrowser");
    bind(f.ReSizeBrowser, "ReSizeBrowser");
    bind(f.BrowserBack, "BrowserBack");
    bind(f.BrowserFroward, "BrowserFroward");
    bind(f.BrowserRefresh, "BrowserRefresh");
    bind(f.BrowserStop, "BrowserStop");
    bind(f.BrowserGo, "BrowserGo");
    Libraries().push_back(std::move(library));
}

}  // namespace

wxString WebpaneFunctions::LibraryPath() {
    Dl_info info{};
    // Looking up this function's own address finds the module that contains it, which need not be
    // the executable.
    if (dladdr(reinterpret_cast<void*>(&WebpaneFunctions::LibraryPath), &info) == 0 || !info.dli_fname)
        return wxString();
    wxFileName self(wxString::FromUTF8(info.dli_fname));
    self.MakeAbsolute();
    return wxFileName(self.GetPath(), "libwebpaneu.so").GetFullPath();
}

const WebpaneFunctions& WebpaneFunctions::Get() {
    if (!IsBound()) Bind(LibraryPath());
    return Bound();
}

void WebpaneFunctions::RebindForTesting(const wxString& path) { Bind(path); }
