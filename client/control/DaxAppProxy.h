#pragma once
// The host program's application proxy, as the client library sees it.
#include <memory>

class wxWindow;

/// Implemented by the host; handed over with SetDaxApp before the first sign-in.
class DaxAppProxy {
public:
    virtual ~DaxAppProxy() = default;
    /// The host's top-level window: the hidden top frame.
    virtual wxWindow* GetTopWindow() = 0;

    /// The single-sign-in guard of the signed-in account, kept by the login
    /// panel; releasing it frees the account for another sign-in.
    std::shared_ptr<void> m_signInGuard;
};

/// Stores the host's proxy (not owned).
void SetDaxApp(DaxAppProxy* proxy);
/// The host's proxy; set by the host before any window needs it.
DaxAppProxy* GetDaxApp();
