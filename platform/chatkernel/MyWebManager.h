#pragma once
// The web-link addresses the server configures for the client's pages.
#include <map>
#include <mutex>
#include <set>

#include <wx/string.h>

/// The last web-client notice of the server: its type ("system",
/// "bindgroup" or another) and the notice it announces.
struct WebClientNotice {
    wxString type;
    wxString uri;
    wxString afficheType;
    wxString heading;
    wxString issuedTime;
    wxString action;
};

/// Keeps the server's web links (key -> address), fetched after each
/// sign-in with jabber:iq:talvix:weblinks. Only http and https addresses are
/// kept. Safe from any thread.
class MyWebManager {
public:
    static MyWebManager* GetInstance();

    /// The address configured for `key`; empty when the deployment has none.
    /// The three further texts are accepted for the callers' sake and unused.
    wxString GetURL(const wxString& key, const wxString& = wxEmptyString, const wxString& = wxEmptyString,
                    const wxString& = wxEmptyString) const;
    /// The address the server configured for a link key; empty when none.
    wxString GetRealURL(const wxString& key) const { return GetURL(key); }
    /// Asks the server for its links (the session does this after sign-in).
    void RequestLinks();
    /// Replaces the links; addresses that are not http(s) are refused.
    void SetLinks(const std::map<wxString, wxString>& links);
    /// Every link (key -> address): their origins are the server's own web pages.
    std::map<wxString, wxString> GetLinks() const;
    /// Keeps an address the server handed the client outside its links (a
    /// label tab, a pushed web application): its origin is the server's too.
    /// Addresses that are not http(s) are refused.
    void AddServerAddress(const wxString& address);
    std::set<wxString> GetServerAddresses() const;
    /// Forgets the links, the handed addresses and the notice.
    void Clear();

    /// The last web-client notice (set by the session as it arrives).
    void SetWebClient(const WebClientNotice& notice);
    WebClientNotice GetWebClient() const;
    wxString GetType() const { return GetWebClient().type; }
    wxString GetUri() const { return GetWebClient().uri; }
    wxString GetAfficheType() const { return GetWebClient().afficheType; }
    wxString GetAfficheHeading() const { return GetWebClient().heading; }
    wxString GetIssuedTime() const { return GetWebClient().issuedTime; }
    wxString GetAction() const { return GetWebClient().action; }

    static const char* const kNamespace;

private:
    MyWebManager();
    mutable std::mutex m_mutex;
    std::map<wxString, wxString> m_links;
    std::set<wxString> m_handed;
    WebClientNotice m_webClient;
};
