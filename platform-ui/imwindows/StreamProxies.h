#pragma once
// The server's bytestream proxies (XEP-0065), found by service discovery:
// the server's items, those whose identity is a bytestream proxy, and the
// stream host each proxy names for itself.
#include <chrono>
#include <map>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

#include "Socks5Receive.h"

class JabberEvent;

/// Asks once per session; a discovery that found nothing, or whose answers
/// did not come, is asked again at the next Discover. GUI thread; lives as
/// long as the file transfers (registered with the event centre like them).
class StreamProxies : public wxEvtHandler {
public:
    StreamProxies();
    /// Starts the discovery for the signed-in server unless it ran already.
    void Discover();
    /// The stream host the server gave for its proxy `jid`; false for any other JID.
    bool Find(const std::string& jid, talvix::socks5::StreamHost* host) const;
    const std::vector<talvix::socks5::StreamHost>& Known() const { return m_proxies; }

private:
    void Ask(const wxString& to, const char* xmlns);
    void OnIq(JabberEvent& event);

    wxString m_domain;
    std::map<wxString, wxString> m_pending;  // request id -> namespace asked
    std::chrono::steady_clock::time_point m_lastAsk;
    uint64_t m_askedOn = 0;  // the connection attempt the pending requests went out on
    std::vector<talvix::socks5::StreamHost> m_proxies;
};
