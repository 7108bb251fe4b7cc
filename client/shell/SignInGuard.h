#pragma once
// The single-sign-in guard: one process per account and server.
#include <memory>

#include <wx/string.h>

/// A lock file in the runtime folder, named by SignInGuardFileName(key) and
/// held with flock for as long as the session is signed in; the lock goes
/// with the process, however it ends.
class SignInGuard {
public:
    /// Takes the lock of `key`; null when another holder has it (or the file
    /// cannot be made). Dropping the last reference releases it.
    static std::shared_ptr<void> Acquire(const wxString& key);
    /// Whether another holder has the lock of `key` now.
    static bool IsHeldElsewhere(const wxString& key);
    /// The lock file of `key`.
    static wxString LockPath(const wxString& key);
};
