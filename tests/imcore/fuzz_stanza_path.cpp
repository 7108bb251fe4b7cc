// Feeds what a server sends after the sign-in through the whole path of a
// received stanza: the stream guard with the session's own limits, gloox's
// parser, the one document the session thread makes of a message or an iq,
// and every reader of it on the GUI thread (file offers and links, lines,
// notices and requests; an iq's offer reader and provider). Inputs go up to
// the server's stanza bound (scripts/fuzz runs this with -max_len at 256 KiB
// and a per-input limit of a few seconds): an input within it that costs more
// is a finding, as is a crash or a leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include <gloox/parser.h>
#include <gloox/tag.h>
#include <gloox/taghandler.h>
#include <wx/init.h>

#include "CoreLog.h"
#include "FileOffers.h"
#include "IQProviderManager.h"
#include "IncomingMessage.h"
#include "StanzaDocument.h"
#include "StreamGuard.h"
#include "wxXml2.h"

namespace {

const char kHeader[] = "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>";

chatkernel::SessionIdentity Alice() {
    chatkernel::SessionIdentity who;
    who.ownJid = "alice@example.org/DAXJABBER";
    who.domain = "example.org";
    who.serviceJids = {"push.example.org"};
    return who;
}

/// Hands each stanza gloox reads on as the session and the GUI thread do.
class Stanzas : public gloox::TagHandler {
public:
    void handleTag(gloox::Tag* tag) override {
        if (tag->name() == "message") Message(*tag);
        if (tag->name() == "iq") Iq(*tag);
    }

private:
    void Message(const gloox::Tag& tag) {
        size_t chars = 0;
        wxXml2Document doc;
        if (chatkernel::XmlDocPtr made = chatkernel::ParsedStanzaDocument(tag, chatkernel::kMaxMessageChars, &chars))
            doc.TakeOwnership(made.release());
        Dax_xml_StreamInitiation offer;
        offer.ReadOfferMessage(doc.GetRoot());
        offer.ReadLinkMessage(doc.GetRoot(), "https://upload.example.org");
        chatkernel::DispatchMessageStanza(doc, chars, m_who);
    }
    void Iq(const gloox::Tag& tag) {
        size_t chars = 0;
        chatkernel::XmlDocPtr made = chatkernel::StanzaDocument(tag, &chars);
        if (!made) {
            IQProviderManager::GetInstance()->RouteUtf8(tag.xml(), m_who);
            return;
        }
        wxXml2Document doc;
        doc.TakeOwnership(made.release());
        Dax_xml_StreamInitiation offer;
        offer.Read(doc.GetRoot());
        IQProviderManager::GetInstance()->RouteDocument(doc, chars, m_who);
    }

    const chatkernel::SessionIdentity m_who = Alice();
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        // wx stays initialised until the process ends; its clean-up would run
        // after the core's singletons are gone.
        wxInitialize();
        chatkernel::SetLogQuiet(true);
        return true;
    }();
    (void)ready;
    chatkernel::StreamGuard guard;  // the session's limits
    std::string admitted;
    guard.Feed(kHeader, &admitted);
    guard.SetSignedIn();
    guard.Feed(reinterpret_cast<const char*>(data), size, &admitted);
    Stanzas stanzas;
    gloox::Parser parser(&stanzas);
    parser.feed(admitted);
    return 0;
}
