// Routes bytes through the IM core to the three fax providers, as replies to
// a request this session sent and as pushes from the server: attributes and
// children of the payload come from the input, or the whole payload does.
// Nothing may crash, leak or read out of bounds.
#include <cstddef>
#include <cstdint>

#include <wx/init.h>

#include "CoreLog.h"
#include "DaxJabberJob.h"
#include "DaxNetFaxManager.h"
#include "IQProviderManager.h"
#include "netfax_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static talvix::test::FaxEventRecorder* recorder = [] {
        wxInitialize();
        chatkernel::SetLogQuiet(true);
        DaxJabberJob::GetInstance()->SetMyJid("fuzz@localhost/f");
        return new talvix::test::FaxEventRecorder();
    }();
    if (size == 0) return 0;
    static const char* const kNamespaces[] = {"jabber:iq:netfaxaction", "jabber:iq:getnetfaxconfig",
                                              "jabber:iq:getnetfaxproperty"};
    const wxString ns = kNamespaces[data[0] % 3];
    const int mode = (data[0] / 3) % 4;
    const wxString input = wxString::FromUTF8(reinterpret_cast<const char*>(data + 1), size - 1);
    const chatkernel::SessionIdentity who{"fuzz@localhost/f", "localhost", {}};
    IQProviderManager* core = IQProviderManager::GetInstance();
    wxString iq;
    switch (mode) {
        case 0:  // a reply: the payload's attributes and children from the input
            core->NoteSent("f1", "localhost", ns);
            iq = "<iq type='result' id='f1' from='localhost'><x xmlns='" + ns + "' " + input + "</x></iq>";
            break;
        case 1:  // a push from the server, the same way
            iq = "<iq type='set' id='f2' from='localhost'><x xmlns='" + ns + "' " + input + "</x></iq>";
            break;
        case 2:  // a reply whose whole payload is the input
            core->NoteSent("f3", "localhost", ns);
            iq = "<iq type='result' id='f3' from='localhost'>" + input + "</iq>";
            break;
        default:  // the whole stanza
            core->NoteSent("f4", "localhost", ns);
            iq = input;
            break;
    }
    core->Route(iq, who);
    recorder->events.clear();
    // What a configuration reply left stays readable.
    DaxNetFaxManager::FtpSettings ftp = DaxNetFaxManager::GetInstance()->CopyFtpSettings();
    (void)ftp;
    return 0;
}
