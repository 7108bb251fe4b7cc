#pragma once
// What the client learns from the user's own server at each sign-in: whether
// it stamps its own ids on what it hands over (XEP-0359, with its archive,
// XEP-0313), and its clock (XEP-0202).
#include <optional>

#include <wx/datetime.h>
#include <wx/string.h>

class wxXml2Node;

namespace chatkernel {

/// Asks the server about the signed-in account: its time, and its features
/// (disco#info of the own bare address) unless the session learnt before
/// its initial presence whether it stamps its ids (`stampsIds`). GUI
/// thread, at each sign-in.
void AskOwnServerFacts(const wxString& ownBareJid, const wxString& domain, std::optional<bool> stampsIds);

/// Whether the server is known to stamp its stanza-ids on what it hands the
/// user (and so strips ones a sender forged): as this session's server said,
/// else as it said at the last sign-in to the same domain.
bool OwnServerStampsIds();

/// The server's time now, when this session learnt its clock; nothing else.
/// Counted on the monotonic clock from the server's answer: a step of the
/// desktop's clock changes nothing.
std::optional<wxDateTime> ServerNow();

/// The answer to a request AskOwnServerFacts sent (`id`), its payload's
/// element `query` (null for an error). False for any other id.
bool TakeOwnServerFactsReply(const wxString& id, const wxString& type, const wxXml2Node& query);

}  // namespace chatkernel
