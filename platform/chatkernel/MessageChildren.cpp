/*
 * Sorts the top-level children of a message stanza into fields in a single walk. The constructor
 * tests each child against a chain of names, then separately against two lists of notice
 * namespaces, so one child can fill a field from both parts. Single fields stay empty nodes when
 * nothing matched, while delays and stanza ids are gathered in document order.
 */
#include "MessageChildren.h"

#include "ContactRequests.h"
#include "IncomingMessage.h"
#include "SessionNotices.h"
#include "XmppNamespaces.h"

namespace chatkernel {
namespace {

/// Keeps `c` as the first in "jabber:client", else as the first of any namespace.
void KeepFirstOf(const wxXml2Node& c, wxXml2Node& found, bool& inClient) {
    // A "jabber:client" match is final. For bodies in another namespace, then in "jabber:client",
    // then in "jabber:client" again, the second one is kept.
    if (inClient) return;
    if (c.Is(nullptr, xmppns::kClient)) {
        found = c;
        inClient = true;
    } else if (!found) {
        found = c;
    }
}

bool InOneOf(const wxXml2Node& c, const char* const* spaces, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (c.Is(nullptr, spaces[i])) return true;
    return false;
}

}  // namespace

MessageChildren::MessageChildren(const wxXml2Node& message) {
    static const char* const kNotices[] = {ns::kSms,       ns::kSmsResult, ns::kVideoRoom, ns::kPbxUser, ns::kMucRoom,
                                           ns::kWebApp,    ns::kSecretary, ns::kAudioRoom, ns::kAudioState,
                                           ns::kNotice,    ns::kVideo,     ns::kVoiceCall, ns::kAssist};
    // The loop passes this array's length as a literal 2, so a namespace added here is compared
    // only once that count grows too.
    static const char* const kSessionNotices[] = {ns::kWebClient, ns::kMailCount};
    bool bodyInClient = false, subjectInClient = false, threadInClient = false;
    for (wxXml2Node c = message.GetFirstChildElement(); c; c = c.GetNextElement()) {
        if (c.HasName("body")) KeepFirstOf(c, body, bodyInClient);
        else if (c.HasName("subject")) KeepFirstOf(c, subject, subjectInClient);
        else if (c.HasName("thread")) KeepFirstOf(c, thread, threadInClient);
        else if (c.Is("delay", xmppns::kDelay)) delays.push_back(c);
        else if (c.Is("stanza-id", xmppns::kStanzaId)) stanzaIds.push_back(c);
        else if (!archiveResult && c.Is("result", xmppns::kArchive)) archiveResult = c;
        else if (!invitation && c.Is("x", ns::kConference)) invitation = c;
        else if (!groupNotice && c.Is("group", ns::kGroup)) groupNotice = c;
        // Not part of the else chain: the element name plays no role here, only its namespace.
        if (!notice && InOneOf(c, kNotices, sizeof(kNotices) / sizeof(kNotices[0]))) notice = c;
        if (!sessionNotice && InOneOf(c, kSessionNotices, 2)) sessionNotice = c;
    }
}

}  // namespace chatkernel
