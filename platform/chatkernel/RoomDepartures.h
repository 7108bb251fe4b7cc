#pragma once
// Departures from group chats as the room service announces them (XEP-0045):
// a room destroyed, an occupant kicked, an occupant who left.
#include <wx/event.h>
#include <wx/string.h>

namespace chatkernel {

/// Turns an unavailable presence of a room occupant into the client's room
/// notice: a `destroy` -> cltEVT_MUCROOM_USERDISMISS; status 307 ->
/// cltEVT_MUCROOM_USERKICK; any other departure -> cltEVT_MUCROOM_USERQUIT.
/// `occupant` is the presence's sender ("room@service/nick"), `x` the muc#user
/// element as received. Only presences of the configured room service are
/// taken; the room id of the notice is the room's bare JID, the user the
/// item's real JID or, when the room hides it, the nick on the own domain
/// (this client joins under its user part). GUI thread.
/// Returns the notice type sent, or wxEVT_NULL when the presence was dropped.
wxEventType DispatchRoomDeparture(const wxString& occupant, const wxString& x);

}  // namespace chatkernel
