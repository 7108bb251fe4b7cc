// Feeds raw bytes to the message converter as the server's session and group
// notices arrive: offline and e-mail counts, web-client notices, group
// invitations, join queries and answers, SMS results, with a receiver that
// reads what each notice carries; the same bytes as a file offer. Nothing
// may crash or leak.
#include <cstddef>
#include <cstdint>

#include <wx/init.h>

#include "ContactRequests.h"
#include "CoreLog.h"
#include "DaxJabberEventCenter.h"
#include "FileOffers.h"
#include "IncomingMessage.h"
#include "JabberEvent.h"
#include "MyWebManager.h"
#include "PanelEventTypes.h"
#include "TopFrameEventTypes.h"

namespace {
class Reader : public wxEvtHandler {
public:
    Reader() {
        DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
        for (wxEventType t : {jabEVT_JABBER_UNREADEMAIL_NUM, jabEVT_JABBER_MYWEBCLIENT}) {
            centre->Register(this, t, "fuzz", "count");
            Bind(wxEventTypeTag<JabberEvent>(t), [this](JabberEvent& e) {
                total += static_cast<size_t>(e.GetInt()) + e.GetString().length() +
                         MyWebManager::GetInstance()->GetAfficheHeading().length();
            });
        }
        for (wxEventType t : {talEVT_JOINUSER_GROUPUSERADD, talEVT_CONTACTADD_AGREE}) {
            centre->Register(this, t, "fuzz", "group");
            Bind(wxEventTypeTag<wxCommandEvent>(t), [this](wxCommandEvent& e) {
                const auto* user = dynamic_cast<const QJoinUser*>(e.GetClientObject());
                if (user) total += user->GetUserJid().length() + user->GetGroupID().length() + user->GetUserNameW().length();
            });
        }
        centre->Register(this, jabEVT_JABBER_SMS_RESULT, "fuzz", "sms");
        Bind(jabEVT_JABBER_SMS_RESULT, [this](JabberMessageEvent& e) {
            const SmsResultBean result = e.GetSmsResultBean();
            total += result.GetCookie().length();
            for (int i = 0; i < result.GetCount(); ++i)
                total += result.GetItem(i).GetMobiles().length() + static_cast<size_t>(result.GetItem(i).GetCode());
        });
        centre->Register(this, talEVT_JOINGROUP_ADDQUERY, "fuzz", "query");
        Bind(talEVT_JOINGROUP_ADDQUERY, [this](wxCommandEvent& e) {
            const auto* group = dynamic_cast<const QSearchGroupResult*>(e.GetClientObject());
            if (group) total += group->GetGroupID().length() + group->GetCreaterID().length() + e.GetString().length();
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
    chatkernel::SessionIdentity who;
    who.ownJid = "alice@example.org/DAXJABBER";
    who.domain = "example.org";
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    chatkernel::DispatchMessageStanza(text, who);
    Dax_xml_StreamInitiation offer;
    if (offer.Read(text)) reader->total += offer.GetFileName().length() + offer.GetSid().length();
    return 0;
}
