// Routes arbitrary bytes through the IM core to the customer plug-in's
// providers, as replies to requests it sent and as pushes from the server.
// Nothing may crash or leak, and every room text of a remote start parses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <wx/app.h>
#include <wx/init.h>

#include "CoreLog.h"
#include "DaxJabberEventCenter.h"
#include "IQProviderManager.h"
#include "OstrelEventTypes.h"
#include "OstrelManager.h"
#include "wxXml2.h"

namespace {

/// Aborts on a room text that is not one well-formed roominfo element.
class RoomTextCheck : public wxEvtHandler {
public:
    RoomTextCheck() {
        DaxJabberEventCenter::GetInstance()->Register(this, talEVT_OSTREL_RYM_REMOTESTART, "fuzz", "room");
        Bind(talEVT_OSTREL_RYM_REMOTESTART, [](JabberEvent& e) {
            wxXml2Document doc;
            if (!doc.LoadFromString(e.GetString()) || doc.GetRoot().GetName() != "roominfo") abort();
        });
    }
};

const char* const kNamespaces[] = {"jabber:iq:ostrelMsgtype", "jabber:iq:messageToword", "jabber:iq:otherpassword",
                                   "jabber:iq:audiorecording"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RoomTextCheck* check = [] {
        int argc = 0;
        wxAppConsole::SetInstance(new wxAppConsole);
        wxEntryStart(argc, static_cast<wxChar**>(nullptr));
        chatkernel::SetLogQuiet(true);
        return new RoomTextCheck;  // lives as long as the process
    }();
    (void)check;
    IQProviderManager* core = IQProviderManager::GetInstance();
    core->NoteSent("m1", "", kNamespaces[0]);
    core->NoteSent("h1", "admin@example.org", kNamespaces[1]);
    core->NoteSent("o1", "", kNamespaces[2]);
    IQProviderManager::Identity who;
    who.ownJid = "alice@example.org/DAXJABBER";
    who.domain = "example.org";

    const wxString body = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    // As it came, then as the payload of each kind of stanza the providers see.
    core->Route(body, who);
    core->Route("<iq type='result' id='m1'>" + body + "</iq>", who);
    core->Route("<iq type='result' id='h1' from='admin@example.org'>" + body + "</iq>", who);
    core->Route("<iq type='result' id='o1' from='example.org'>" + body + "</iq>", who);
    for (const char* ns : kNamespaces)
        core->Route(wxString("<iq type='set' id='p1' from='example.org'><x xmlns='") + ns + "'>" + body + "</x></iq>",
                    who);
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    // The store must not grow without bound across runs.
    OstrelManager* manager = OstrelManager::GetInstance();
    for (const wxString& uri : manager->GetAllPersisteMsgType()) manager->PersisteDeleteMsgType(uri);
    return 0;
}
