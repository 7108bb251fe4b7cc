#pragma once
// A small feature built on the plug-in frame, as the plug-ins build theirs:
// a manager with a store, a request packet, a provider and an event.
#include <atomic>
#include <map>

#include <wx/arrstr.h>
#include <wx/thread.h>

#include "IQProvider.h"
#include "JabberEvent.h"
#include "Packet_Iq.h"

extern const char* const kEchoNamespace;

wxDECLARE_EVENT(JabEVT_TEST_ECHO, JabberEvent);

/// The bean an echo reply fills; the event's client data points at one on the provider's stack.
struct EchoBean {
    wxString name;
    wxArrayString items;
};

/// Request: <x xmlns=... action="say"><name>..</name><items><item>..</item></items><note>..</note></x>.
class IQEcho : public Packet_Iq {
public:
    IQEcho() = default;
    explicit IQEcho(const wxString& text) : Packet_Iq(text) {}
    explicit IQEcho(const Packet_Iq& received) : Packet_Iq(received) {}
    ~IQEcho() override = default;

    wxString name;
    wxArrayString items;
    wxString note;  // optional
    int action = 0;  // 0: none chosen, 1: say

    wxString GetChildElementXML() const override;
};

class EchoManager {
public:
    static EchoManager* GetInstance();
    /// Sends the request when `name` is not empty.
    void Say(const wxString& name, const wxArrayString& items, const wxString& note = wxEmptyString);
    std::map<wxString, EchoBean> store;  // by name, filled by the provider

    static std::atomic<EchoManager*> m_Instance;
    static wxMutex m_mutex;
    static std::atomic<int> s_made;

private:
    EchoManager() { ++s_made; }
};

class IQEchoProvider : public IQProvider {
public:
    Packet_Iq* ParseIQ(Packet_Iq* packet) override;

private:
    wxDECLARE_DYNAMIC_CLASS(IQEchoProvider);
};
