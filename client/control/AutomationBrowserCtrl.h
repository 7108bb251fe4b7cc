#pragma once
// The narrow browser object GetBrowserCtrl hands another program: it may
// load web pages and read the address, nothing more (no page script, no
// page-to-client bridge), and fails once the panel it stood for is gone.
#include <memory>

#include <wx/string.h>

#include "HResult.h"

class AutomationBrowserCtrl {
public:
    virtual ~AutomationBrowserCtrl() = default;
    /// The object for the browser panel labelled `label`; null when there is none.
    static std::unique_ptr<AutomationBrowserCtrl> ForLabel(const wxString& label);

    /// Loads `url`: http and https only (E_INVALIDARG otherwise); E_FAIL once the panel is gone.
    virtual comlite::HRESULT Navigate(const wxString& url) = 0;
    /// The address of the page shown; E_FAIL once the panel is gone.
    virtual comlite::HRESULT LocationURL(wxString* url) const = 0;
};
