#pragma once
// The web-link addresses the server configures for the client's pages.
#include <map>
#include <mutex>

#include <wx/arrstr.h>
#include <wx/string.h>

/// Web-link keys and the addresses the server gave for them, fetched after
/// each sign-in with jabber:iq:talvix:weblinks; only http and https
/// addresses are kept. The origins of those addresses (and any the server
/// names on its own) are where the client's web pages may come from: only
/// they get the user's secrets in their addresses and the client's page
/// calls. Safe from any thread.
class MyWebManager {
public:
    static MyWebManager* GetInstance();
    MyWebManager(const MyWebManager&) = delete;
    MyWebManager& operator=(const MyWebManager&) = delete;

    /// The address configured for `key`; empty when the deployment has none.
    /// The three further texts are accepted for the callers' sake and unused.
    wxString GetURL(const wxString& key, const wxString& = wxEmptyString, const wxString& = wxEmptyString,
                    const wxString& = wxEmptyString) const;
    /// Asks the server for its links (the session does this after sign-in).
    void RequestLinks();
    /// Replaces the links; addresses that are not http(s) are refused.
    void SetLinks(const std::map<wxString, wxString>& links);
    /// Stores the address of a key (an empty address removes the key).
    void SetURL(const wxString& key, const wxString& url);
    /// Adds an origin ("scheme://host[:port]") the server trusts without a key.
    void AddOrigin(const wxString& origin);
    /// Every configured address followed by every added origin.
    wxArrayString GetTrustedAddresses() const;
    /// Forgets everything (sign-out).
    void Clear();

    static const char* const kNamespace;

private:
    MyWebManager();
    mutable std::mutex m_mutex;
    std::map<wxString, wxString> m_links;
    wxArrayString m_origins;
};
