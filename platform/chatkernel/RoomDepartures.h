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
/// element as received, or the `error` element of a refused join ->
/// cltEVT_MUCROOM_JOINREFUSED. Only presences of the configured room service
/// are taken; the room id of the notice is the room's bare JID, the user the
/// item's real JID (the own one for the own departure). Where the room hides
/// it a kick names no one (a nick is no one's proof), another departure the
/// nick on the own domain (this client joins under its user part). GUI thread.
/// Returns the notice type sent, or wxEVT_NULL when the presence was dropped.
wxEventType DispatchRoomDeparture(const wxString& occupant, const wxString& x);

/// An available presence of a room occupant (`x` its muc#user element): sends
/// cltEVT_MUCROOM_OCCUPANT with the real address the room gave, if any, so
/// the lines written under that nick are known by it. Only presences of the
/// configured room service are taken. GUI thread.
void DispatchRoomOccupant(const wxString& occupant, const wxString& x);

}  // namespace chatkernel
