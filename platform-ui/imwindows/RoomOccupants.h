#pragma once
// The real addresses of the occupants of the rooms the user is in, as the
// rooms give them: the lines written under a nick are recorded with the
// address of whoever held it then.
#include <map>

#include <wx/event.h>
#include <wx/string.h>

/// Follows the rooms' occupant presences (cltEVT_MUCROOM_OCCUPANT). Only
/// what the room service says counts; a room that hides real addresses
/// gives none. GUI thread.
class RoomOccupants : public wxEvtHandler {
public:
    /// Occupants kept per room, and rooms kept: a room's presences are bounded like any burst.
    static constexpr size_t kMaxOccupants = 20000;
    static constexpr size_t kMaxRooms = 256;

    RoomOccupants();
    ~RoomOccupants() override;

    /// Starts listening to the session's event centre (made anew per session).
    void Listen();
    /// The real bare address (lower case) of who holds `occupant`
    /// ("room@service/nick") now; empty when the room did not say.
    wxString RealAddress(const wxString& occupant) const;
    /// Every room with the connection.
    void Clear() { m_rooms.clear(); }

private:
    void OnOccupant(wxCommandEvent& event);

    std::map<wxString, std::map<wxString, wxString>> m_rooms;  // room (lower case) -> nick -> address
};
