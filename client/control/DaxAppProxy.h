#pragma once
// The host program's application proxy, as the client library sees it.
#include <memory>

class wxWindow;

/// Implemented by the host; handed over with SetDaxApp before the first sign-in.
class DaxAppProxy {
public:
    virtual ~DaxAppProxy() = default;
    /// The client's hidden top frame (the DaxMainFrame the host constructed);
    /// null before it exists.
    virtual wxWindow* GetTopFrame() = 0;
    /// The host's own business: nothing in the client calls it.
    virtual void HostDefined() = 0;

    /// The single-sign-in guard of the signed-in account, kept by the login
    /// panel; releasing it frees the account for another sign-in. The proxy
    /// itself never touches it.
    std::shared_ptr<void> m_signInGuard;
};

/// Stores the host's proxy (not owned); a later call replaces it.
void SetDaxApp(DaxAppProxy* proxy);
/// The host's proxy; null until the host sets it.
DaxAppProxy* GetDaxApp();
