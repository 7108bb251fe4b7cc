#pragma once
// The IM core's display options of the people trees and the tip of the day.
#include <wx/event.h>

/// A display option changed (type, online-only or own department); sent
/// through the event centre so every tree follows. The int is the source
/// the setter was given.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_VIEW_OPTIONS_CHANGED, wxCommandEvent);

/// How user rows are labelled.
enum ShowType { SHOWTYPE_NAME = 0, SHOWTYPE_ID = 1, SHOWTYPE_IDNAME = 2 };

/// 0 by name, 1 by account, 2 name and account; anything else stored reads as 0.
int GetShowType();
/// Stores `type` (ignored when not a ShowType) and tells the trees; `source`
/// travels in the change event.
void SetShowType(int type, int source);

/// Whether the trees show only users who are online or away.
bool GetShowOnLine();
void SetShowOnLine(bool onlineOnly, int source);

/// Whether the organisation tree shows only the own department's branch.
bool GetShowMyDepart();
void SetShowMyDepart(bool mine);

/// Whether the tip of the day opens at start-up (on by default).
bool GetShowAtStartup();
void SetShowAtStartup(bool show);

/// The label of a user row: the name, the account (user part of the JID)
/// or both, as `type` says; an empty name falls back to the account.
wxString PersonLabel(const wxString& name, const wxString& jid, int type);
