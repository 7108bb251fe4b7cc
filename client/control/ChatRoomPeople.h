#pragma once
// The people a chat room is opened for, as callers name them.
#include <wx/arrstr.h>
#include <wx/string.h>

/// Users (JIDs), departments and contact groups (their names).
struct ChatRoomPeople {
    wxArrayString users;
    wxArrayString departs;
    wxArrayString groups;
    bool IsEmpty() const { return users.empty() && departs.empty() && groups.empty(); }
};

/// The node of a name: the part before "@" of a JID, else the name up to any
/// resource.
wxString NodeOfName(const wxString& name);

/// Reads receiver XML (`<receiver><user username=".." type="user|group|depart"/>..`).
/// Text that is not XML names one user. Users become node@`server`. False when
/// the document has no root or the root is not "receiver".
bool ReadReceivers(const wxString& receivers, const wxString& server, ChatRoomPeople* people);
/// The same reading for message and e-mail receivers: every user entry,
/// whatever its type, as node@`server`, in document order.
bool ReadReceiverAddresses(const wxString& receivers, const wxString& server, wxArrayString* addresses);

/// Whether `description` is a `roominfo` element of domain "ostrel" (case ignored).
bool IsOstrelRoomInfo(const wxString& description);
