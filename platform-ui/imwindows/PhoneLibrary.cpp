/*
 * Opens the phone API as a shared library and turns its exports into the callable pointers of one
 * object. Load is the way in: it checks the path, loads, then resolves each name. Every refusal
 * goes through one helper that sets the error text and returns null, so a caller holds either an
 * object with all its pointers set or nothing.
 */
#include "PhoneLibrary.h"

#include <wx/dynlib.h>
#include <wx/filename.h>
#include <wx/intl.h>

PhoneLibrary::PhoneLibrary() : m_library(std::make_unique<wxDynamicLibrary>()) {}

// Defined here because the header only forward-declares wxDynamicLibrary, and unique_ptr needs the
// complete type to delete it.
PhoneLibrary::~PhoneLibrary() = default;

std::unique_ptr<PhoneLibrary> PhoneLibrary::Load(const wxString& path, wxString* error) {
    auto fail = [error](const wxString& text) {
        if (error) *error = text;
        return std::unique_ptr<PhoneLibrary>();
    };
    if (!wxFileName(path).IsAbsolute()) return fail(wxString::Format("%s is no absolute path", path));
    if (!wxFileName::FileExists(path)) return fail(wxString::Format("%s is missing", path));
    std::unique_ptr<PhoneLibrary> lib(new PhoneLibrary);
    // wxDL_NOW binds undefined symbols at once, so an unmet dependency fails here and not in the
    // middle of a call.
    if (!lib->m_library->Load(path, wxDL_NOW | wxDL_QUIET)) return fail(wxString::Format("%s cannot be loaded", path));
    bool complete = true;
    auto resolve = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lib->m_library->GetSymbol(name));
        // One missing export keeps this false, whatever resolves after it.
        complete = complete && fn;
    };
    resolve(lib->RegCallEvent, "RegCallEvent");
    resolve(lib->UnRegCallEvent, "UnRegCallEvent");
    resolve(lib->SetPhoneServer, "SetPhoneServer");
    resolve(lib->SetUserName, "SetUserName");
    resolve(lib->SetUserNumeber, "SetUserNumeber");
    resolve(lib->InitPhone, "InitPhone");
    resolve(lib->Login, "Login");
    resolve(lib->Logout, "Logout");
    resolve(lib->MakeCall, "MakeCall");
    resolve(lib->MakeCallExVideo, "MakeCallExVideo");
    resolve(lib->StartVideo, "StartVideo");
    resolve(lib->TakeCall, "TakeCall");
    resolve(lib->ClearCall, "ClearCall");
    resolve(lib->HangUp_P2pCall, "HangUp_P2pCall");
    resolve(lib->HoldCall, "HoldCall");
    resolve(lib->GetCallState, "GetCallState");
    resolve(lib->GetCallType, "GetCallType");
    if (!complete) return fail(wxString::Format("%s is no phone library", path));
    return lib;
}
