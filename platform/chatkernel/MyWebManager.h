#pragma once
// The web-link addresses the server configured for this client.
#include <map>
#include <mutex>

#include <wx/arrstr.h>
#include <wx/string.h>

/// Web-link keys and the addresses the server gave for them. The origins of
/// those addresses (and any the server names on its own) are where the
/// client's web pages may come from: only they get the user's secrets in
/// their addresses and the client's page calls.
class MyWebManager {
public:
    static MyWebManager* GetInstance();
    MyWebManager(const MyWebManager&) = delete;
    MyWebManager& operator=(const MyWebManager&) = delete;

    /// The address configured for `key`, empty when none. The three further
    /// texts are kept for callers; no configured address uses them.
    wxString GetURL(const wxString& key, const wxString& arg1 = wxEmptyString,
                    const wxString& arg2 = wxEmptyString, const wxString& arg3 = wxEmptyString) const;
    /// Stores the address of a key (an empty address removes the key).
    void SetURL(const wxString& key, const wxString& url);
    /// Adds an origin ("scheme://host[:port]") the server trusts without a key.
    void AddOrigin(const wxString& origin);
    /// Every configured address followed by every added origin.
    wxArrayString GetTrustedAddresses() const;
    /// Forgets everything (sign-out).
    void Clear();

private:
    MyWebManager() = default;

    mutable std::mutex m_mutex;
    std::map<wxString, wxString> m_urls;
    wxArrayString m_origins;
};
