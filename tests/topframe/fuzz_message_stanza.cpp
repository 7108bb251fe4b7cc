// Feeds raw bytes to the message converter: parse, sender rules, chat and
// notice payloads, with a receiver that reads every payload it is given.
// Nothing may crash or leak.
#include <cstddef>
#include <cstdint>

#include <wx/init.h>

#include "CoreLog.h"
#include "DaxJabberEventCenter.h"
#include "Dax_xml_Message.h"
#include "IncomingMessage.h"
#include "JabberMessageEvent.h"
#include "TopFrameEventTypes.h"
#include "TopFramePackets.h"

namespace {
/// Touches what each event carries, as the top frame does.
class Reader : public wxEvtHandler {
public:
    Reader() {
        DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
        for (wxEventType t : {jabEVT_JABBER_MSG, jabEVT_JABBER_SMS_MOBILE})
            centre->Register(this, t, "fuzz", "message");
        Bind(jabEVT_JABBER_MSG, [this](JabberMessageEvent& e) {
            const MessageBean b = e.GetBean();
            total += b.GetBody().length() + b.GetSender().length() + b.GetTime().length();
            if (b.GetXmlMessage()) total += b.GetXmlMessage()->GetExtensionsXML().length();
        });
        Bind(jabEVT_JABBER_SMS_MOBILE,
             [this](JabberMessageEvent& e) { total += e.GetSmsMobileBean().GetSmsMsg().length(); });
        for (wxEventType t : {cltEVT_AUDIOROOM_CREATED, cltEVT_AUDIOROOM_INVITE, cltEVT_AUDIOROOM_RECALL}) {
            centre->Register(this, t, "fuzz", "audio");
            Bind(wxEventTypeTag<wxCommandEvent>(t), [this](wxCommandEvent& e) {
                total += static_cast<AudioData*>(e.GetClientData())->GetAudioUsers().size();
            });
        }
        centre->Register(this, jabEVT_JABBER_WEBAPP, "fuzz", "webapp");
        Bind(jabEVT_JABBER_WEBAPP, [this](JabberEvent& e) {
            const auto* p = dynamic_cast<webAppPacket*>(e.GetDaxXml());
            if (p) total += p->GetUrl().length() + static_cast<size_t>(p->width & 0xff);
        });
    }
    size_t total = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Reader* reader = [] {
        wxInitialize();
        chatkernel::SetLogQuiet(true);
        return new Reader;  // lives as long as the process
    }();
    (void)reader;
    chatkernel::SessionIdentity who;
    who.ownJid = "alice@example.org/DAXJABBER";
    who.domain = "example.org";
    who.serviceJids = {"push.example.org"};
    chatkernel::DispatchMessageStanza(wxString::FromUTF8(reinterpret_cast<const char*>(data), size), who);
    return 0;
}
