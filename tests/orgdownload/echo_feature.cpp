/*
 * Sends a named list as an echo request and turns a reply into a stored bean and an event. Say
 * fills an IQEcho, whose GetChildElementXML supplies the payload. ParseIQ reads the name and items
 * back, files them in the singleton manager's store and then raises JabEVT_TEST_ECHO.
 */
#include "echo_feature.h"

#include "PluginEvents.h"
#include "PluginPayload.h"
#include "PluginReply.h"
#include "PluginRequest.h"
#include "PluginSingleton.h"

const char* const kEchoNamespace = "jabber:iq:talvixecho";
wxDEFINE_EVENT(JabEVT_TEST_ECHO, JabberEvent);

std::atomic<EchoManager*> EchoManager::m_Instance{nullptr};
wxMutex EchoManager::m_mutex;
std::atomic<int> EchoManager::s_made{0};

wxString IQEcho::GetChildElementXML() const {
    // An action other than 1 yields an empty string, so a request left at its default of 0 carries
    // no payload.
    if (action != 1 || name.empty()) return wxString();
    return plugincommon::PayloadWriter(kEchoNamespace, "say")
        .Child("name", name)
        .List("items", "item", items)
        .OptionalChild("note", note)
        .Finish();
}

EchoManager* EchoManager::GetInstance() {
    return plugincommon::CreateOnce(m_Instance, m_mutex, [] { return new EchoManager(); });
}

void EchoManager::Say(const wxString& name, const wxArrayString& items, const wxString& note) {
    if (name.empty()) return;
    IQEcho request;
    request.name = name;
    request.items = items;
    request.note = note;
    request.action = 1;
    plugincommon::SendRequest(request, "get");
}

wxIMPLEMENT_DYNAMIC_CLASS(IQEchoProvider, IQProvider);

Packet_Iq* IQEchoProvider::ParseIQ(Packet_Iq* packet) {
    const IQEcho copy(*packet);
    const wxXml2Node x = plugincommon::ReplyPayload(copy);
    if (!x) return nullptr;
    EchoBean bean;
    // A repeated name element replaces the earlier one, while items from several lists add up.
    plugincommon::ForEachChild(x, [&](const wxXml2Node& child) {
        if (plugincommon::IsNamed(child, "name")) {
            bean.name = child.GetNodeContent();
        } else if (plugincommon::IsNamed(child, "items")) {
            plugincommon::ForEachChild(child, [&](const wxXml2Node& item) {
                if (plugincommon::IsNamed(item, "item")) bean.items.Add(item.GetNodeContent());
            });
        }
    });
    if (bean.name.empty()) return nullptr;
    // Stored before the event goes out, so a handler can already look the name up; a later reply
    // with the same name replaces the entry.
    EchoManager::GetInstance()->store[bean.name] = bean;
    // The pointer refers to a local bean and must not be kept after ParseIQ returns.
    plugincommon::SendPluginEvent(JabEVT_TEST_ECHO, bean.name, &bean);
    return nullptr;
}
