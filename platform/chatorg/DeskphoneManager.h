#pragma once
// Where the deployment's desk-phone service is, as the server tells it.
#include <wx/string.h>

class wxXml2Node;

/// The desk-phone service's address. Asked once after each sign-in; the
/// answer comes later as jabEVT_JABBER_DPX_COME (0: a service is configured,
/// 1: none). GUI thread only.
class DeskphoneManager {
public:
    struct Service {
        wxString host;
        unsigned short port = 0;
        bool IsConfigured() const { return !host.empty() && port != 0; }
    };

    static DeskphoneManager* GetInstance();
    /// Sends the request; false when not signed in.
    bool SendGetService();
    /// Takes a reply's query: true when it names a valid service. A reply
    /// without one, or with one that breaks the rules, leaves none configured.
    bool TakeReply(const wxXml2Node& query);
    const Service& GetService() const { return m_service; }
    void SetService(const Service& service) { m_service = service; }

private:
    DeskphoneManager();
    Service m_service;
};
