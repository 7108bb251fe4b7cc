#pragma once
// The children of a message stanza its readers look for, found in one pass.
#include <vector>

#include "wxXml2.h"

namespace chatkernel {

/// What a message's readers take from its top-level children, found in one
/// walk that compares libxml2's names and namespaces as they are: a peer's
/// stanza may hold tens of thousands of children, and each reader walking
/// them all again, making strings of each name, cost a large part of a
/// second per stanza.
struct MessageChildren {
    explicit MessageChildren(const wxXml2Node& message);

    /// The first child `name` in "jabber:client", else the first of any namespace.
    wxXml2Node body, subject, thread;
    /// An archive's result (XEP-0313) the message carries.
    wxXml2Node archiveResult;
    /// A direct invitation into a room.
    wxXml2Node invitation;
    /// The first child in a namespace of ours that carries a notice or a
    /// peer's request (IncomingMessage's ns), a session notice
    /// (SessionNotices.h) or a group notice (ContactRequests.h).
    wxXml2Node notice, sessionNotice, groupNotice;
    /// Every delay stamp and stanza id (XEP-0203, XEP-0359), in order.
    std::vector<wxXml2Node> delays, stanzaIds;
};

}  // namespace chatkernel
