#pragma once
// The phone API library (libcallapi.so), loaded by absolute path.
#include <cstdint>
#include <memory>
#include <type_traits>

#include <wx/string.h>

class wxDynamicLibrary;

/// The exports of the phone API that the phone control centre uses,
/// resolved from one loaded copy of the library. Loading the library starts
/// the softphone program beside it; unloading closes the channel to it.
class PhoneLibrary {
public:
    using EventCallback = void (*)(int code, const char* text);

    ~PhoneLibrary();
    PhoneLibrary(const PhoneLibrary&) = delete;
    PhoneLibrary& operator=(const PhoneLibrary&) = delete;

    /// Loads `path` (absolute) and resolves every export; null with `error`
    /// set when the file is missing, is no phone library or lacks an export.
    static std::unique_ptr<PhoneLibrary> Load(const wxString& path, wxString* error);

    intptr_t (*RegCallEvent)(EventCallback) = nullptr;
    void (*UnRegCallEvent)() = nullptr;
    void (*SetPhoneServer)(const char*, const char*, int) = nullptr;
    void (*SetUserName)(const char*) = nullptr;
    void (*SetUserNumeber)(const char*) = nullptr;
    int (*InitPhone)() = nullptr;
    int (*Login)() = nullptr;
    void (*Logout)() = nullptr;
    int (*MakeCall)(const char*) = nullptr;
    int (*MakeCallExVideo)(const char*, const char*, int, int) = nullptr;
    int (*StartVideo)(int, int) = nullptr;
    int (*TakeCall)() = nullptr;
    int (*ClearCall)() = nullptr;
    int (*HangUp_P2pCall)() = nullptr;
    int (*HoldCall)(int) = nullptr;
    int (*GetCallState)() = nullptr;
    int (*GetCallType)() = nullptr;

private:
    PhoneLibrary();
    std::unique_ptr<wxDynamicLibrary> m_library;
};
