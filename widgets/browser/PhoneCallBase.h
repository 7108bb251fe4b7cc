#pragma once
#include <wx/string.h>

/// Where the browser frame hands a page's phone number to be called.
class PhoneCallBase {
public:
    PhoneCallBase() = default;
    PhoneCallBase(const PhoneCallBase&) = default;
    PhoneCallBase& operator=(const PhoneCallBase&) = default;
    virtual void OnMakeCall(wxString number) = 0;

protected:
    ~PhoneCallBase() = default;  // never deleted through this interface
};
