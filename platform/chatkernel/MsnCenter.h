#pragma once
// The MSN side of the IM core: the user's MSN account and the client object
// that signs it in.
#include <memory>

#include <wx/string.h>

/// An MSN client of the IM core.
class IMsn {
public:
    virtual ~IMsn() = default;
    /// Signs the configured account in without asking; false when it could not.
    virtual bool AutoLogin() = 0;
};

/// The MSN client of `kind` (0: the account's own client); null for unknown kinds.
std::unique_ptr<IMsn> CreateIMsn(int kind);

/// The user's MSN account, kept in the settings ([MSN] Account).
class MsnCenter {
public:
    static MsnCenter* GetInstance();
    wxString GetMyMsnAccount() const;
    void SetMyMsnAccount(const wxString& account);

private:
    MsnCenter() = default;
};
