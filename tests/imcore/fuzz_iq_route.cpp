// Feeds raw bytes to the stanza-to-provider path: parse, sender and id
// rules, provider call, reply. Nothing may crash or leak.
#include <cstddef>
#include <cstdint>

#include <wx/init.h>

#include "CoreLog.h"
#include "IQProvider.h"
#include "IQProviderManager.h"
#include "Packet_Iq.h"

/// Walks the payload as a plug-in provider does.
class FuzzWalkProvider : public IQProvider {
public:
    Packet_Iq* ParseIQ(Packet_Iq* packet) override {
        size_t n = 0;
        for (wxXml2Node c = packet->GetNode().GetChildren().GetChildren(); c; c = c.GetNext()) {
            n += c.GetName().length() + c.GetNodeContent().length() + c.GetPropVal("action", "").length();
        }
        m_total += n;
        return nullptr;
    }

private:
    size_t m_total = 0;
    wxDECLARE_DYNAMIC_CLASS(FuzzWalkProvider);
};
wxIMPLEMENT_DYNAMIC_CLASS(FuzzWalkProvider, IQProvider);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        // wx stays initialised until the process ends; its clean-up would run
        // after the core's singletons are gone.
        wxInitialize();
        chatkernel::SetLogQuiet(true);
        IQProviderManager* m = IQProviderManager::GetInstance();
        m->RegisterProvider("jabber:iq:lecture", "FuzzWalkProvider");
        m->RegisterProvider("urn:test:open", "FuzzWalkProvider", true);
        m->NoteSent("s1", "example.org", "jabber:iq:lecture");
        m->NoteSent("s2", "bob@example.org/r", "urn:test:open");
        return true;
    }();
    (void)ready;
    IQProviderManager::Identity who;
    who.ownJid = "alice@example.org/DAXJABBER";
    who.domain = "example.org";
    who.serviceJids = {"svc.example.org"};
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    IQProviderManager::GetInstance()->Route(text, who);
    return 0;
}
