/*
 * Takes the password out of a reply and opens the matching web application with it in a later
 * event. ParseIQ queues the password and the reply's id on the handler the provider owns. OnLaunch
 * then asks OstrelManager for the address kept under that id and passes both to PasswordPostForms.
 */
#include "OtherPasswordProvider.h"

#include "OstrelEventTypes.h"
#include "OstrelManager.h"
#include "Packet_Iq.h"
#include "PluginReply.h"

wxIMPLEMENT_DYNAMIC_CLASS(OtherPasswordProvider, IQProvider);

using plugincommon::IsNamed;

OtherPasswordHandler::OtherPasswordHandler() {
    Bind(talEVT_OSTREL_PLX_OTHERPASSWORD, &OtherPasswordHandler::OnLaunch, this);
}

void OtherPasswordHandler::OnLaunch(JabberEvent& event) {
    const wxArrayString ids = event.GetStringArrData();
    if (ids.empty()) return;
    const wxString& id = ids[0];
    OstrelManager* manager = OstrelManager::GetInstance();
    // An id that was never requested, or was already used, has no address, so nothing opens for
    // it.
    const wxString url = manager->GetUrlById(id);
    const wxString password = event.GetString();
    if (url.empty() || password.empty()) return;
    m_forms.Launch(url, password);
    // Removed whatever Launch answered: one request leads to one attempt at most.
    manager->RemoveUrlById(id);
}

OtherPasswordProvider::OtherPasswordProvider() : m_handler(std::make_unique<OtherPasswordHandler>()) {}

// A copy gets a handler of its own; queued events and open pages stay with the source.
OtherPasswordProvider::OtherPasswordProvider(const OtherPasswordProvider& other)
    : IQProvider(other), m_handler(std::make_unique<OtherPasswordHandler>()) {}

// The handler is kept, and with it this provider's own pages and queued events.
OtherPasswordProvider& OtherPasswordProvider::operator=(const OtherPasswordProvider& other) {
    IQProvider::operator=(other);
    return *this;
}

OtherPasswordProvider::~OtherPasswordProvider() = default;

Packet_Iq* OtherPasswordProvider::ParseIQ(Packet_Iq* packet) {
    if (!packet) return nullptr;
    for (wxXml2Node x = packet->GetNode().GetFirstChildElement(); x; x = x.GetNextElement()) {
        if (!IsNamed(x, "x")) continue;
        const wxXml2Node element = x.GetFirstChildElement();
        if (!IsNamed(element, "otherpassword")) continue;
        const wxString password = plugincommon::TextContent(element);
        if (!password.empty() && m_handler) {
            // Queued: the browser starts after this reply, never inside the IM core's dispatch.
            // The id travels by value in the string list; a client object would
            // leak with an event still queued at exit.
            JabberEvent launch(talEVT_OSTREL_PLX_OTHERPASSWORD, 0);
            launch.SetString(password);
            wxArrayString id;
            id.Add(packet->GetRootId());
            launch.SetStringArrData(id);
            // AddPendingEvent queues a clone, so the local event may go out of scope.
            m_handler->AddPendingEvent(launch);
        }
        return nullptr;
    }
    return nullptr;
}
