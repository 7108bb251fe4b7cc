#pragma once
// Broadcasts and system notices kept in the message records: read once a
// window shows them, opened one by one as notice windows free up.
#include <cstdint>

#include <wx/string.h>

/// A notice window shows the stored record `id` of `peer`: it is read now.
void NoticeShown(const wxString& peer, int64_t id);
/// A notice window goes away: once the GUI thread's queued work is done, its
/// room goes to the oldest notice still waiting in the records.
void NoticeWindowClosed();
