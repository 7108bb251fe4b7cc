/*
 * Loads the desk-phone shared object once per process and fills a table of function pointers from
 * its exports. Get publishes the object only after each symbol has resolved, so a caller never
 * sees a half-filled table. A failed attempt caches nothing, and the next call starts over.
 */
#include "DeskcallLibrary.h"

#include <wx/dynlib.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "FoundationFiles.h"

wxString DeskcallLibrary::DefaultPath() {
    return wxFileName(daxfoundation::GetInstallFolder(), "libdeskcall.so").GetFullPath();
}

DeskcallLibrary* DeskcallLibrary::Get(wxString* error) {
    static std::unique_ptr<DeskcallLibrary> loaded;
    if (loaded) return loaded.get();
    const wxString path = DefaultPath();
    if (!wxFileName::FileExists(path)) {
        *error = wxString::Format(_("The desk-phone library %s is missing."), path);
        return nullptr;
    }
    // make_unique cannot reach the private constructor, hence the plain new.
    std::unique_ptr<DeskcallLibrary> library(new DeskcallLibrary);
    {
        wxLogNull quiet;
        library->m_library = std::make_unique<wxDynamicLibrary>(path, wxDL_NOW);
    }
    wxDynamicLibrary& so = *library->m_library;
    bool complete = so.IsLoaded();
    auto resolve = [&](auto& function, const char* name) {
        wxLogNull quiet;
        void* symbol = complete ? so.GetSymbol(name) : nullptr;
        // One missing name clears the flag for good: later lookups are skipped and their pointers
        // become null.
        if (!symbol) complete = false;
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(symbol);
    };
    resolve(library->initDeskcall, "initDeskcall");
    resolve(library->DPXLogin, "DPXLogin");
    resolve(library->DPXLogout, "DPXLogout");
    resolve(library->DPXMakeCall, "DPXMakeCall");
    resolve(library->DPXConfCall, "DPXConfCall");
    resolve(library->SetDPXPhoneIDLE, "SetDPXPhoneIDLE");
    resolve(library->SetDPXPhoneBUSY, "SetDPXPhoneBUSY");
    resolve(library->SetPhoneInfo, "SetPhoneInfo");
    // Leaving here destroys the local object, and with it the loaded file, since Detach has not
    // run yet.
    if (!complete) {
        *error = wxString::Format(_("%s is no desk-phone library."), path);
        return nullptr;
    }
    // Never unloaded: call windows and socket events run the library's code
    // until the process ends.
    so.Detach();
    loaded = std::move(library);
    return loaded.get();
}
