#pragma once
// The desk-phone call library (libdeskcall.so), loaded by absolute path
// once per process and kept: its call windows run its code.
#include <memory>

#include <wx/string.h>

#include "deskcall.h"

class wxDynamicLibrary;

class DeskcallLibrary {
public:
    /// The loaded library, loading it from the install folder on first call;
    /// null (with `error` set) when it is missing or lacks an export.
    static DeskcallLibrary* Get(wxString* error);
    /// Where it is looked for.
    static wxString DefaultPath();

    void (*initDeskcall)(const wxString&, unsigned short, const wxString&) = nullptr;
    int (*DPXLogin)() = nullptr;
    void (*DPXLogout)() = nullptr;
    void (*DPXMakeCall)(const wxString&) = nullptr;
    void (*DPXConfCall)(const wxString&, const wxString&) = nullptr;
    DPXPhoneStateCallback (*SetDPXPhoneIDLE)(DPXPhoneStateCallback) = nullptr;
    DPXPhoneStateCallback (*SetDPXPhoneBUSY)(DPXPhoneStateCallback) = nullptr;
    DPXPhoneInfoCallback (*SetPhoneInfo)(DPXPhoneInfoCallback) = nullptr;

private:
    DeskcallLibrary() = default;
    std::unique_ptr<wxDynamicLibrary> m_library;
};
