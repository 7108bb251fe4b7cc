/*
 * Keeps the display options of the people trees in the configuration and tells listeners when one
 * changes. The view setters compare with their getters first, so the event goes out only for a
 * real change and after the new value is stored.
 */
#include "ViewConfig.h"

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "DaxJabberJob.h"

wxDEFINE_EVENT(cltEVT_VIEW_OPTIONS_CHANGED, wxCommandEvent);

namespace {
const char* const kView = "view";

void Announce(int source) {
    wxCommandEvent changed(cltEVT_VIEW_OPTIONS_CHANGED, 0);
    changed.SetInt(source);
    DaxJabberJob::GetInstance()->SendEvent(changed, 0);
}
}  // namespace

int GetShowType() {
    const int type = GetConfig_Int(kView, "ShowType", SHOWTYPE_NAME);
    return type == SHOWTYPE_ID || type == SHOWTYPE_IDNAME ? type : SHOWTYPE_NAME;
}

void SetShowType(int type, int source) {
    if (type != SHOWTYPE_NAME && type != SHOWTYPE_ID && type != SHOWTYPE_IDNAME) return;
    // Compared with the value as read: a stored 7 reads as SHOWTYPE_NAME, so setting SHOWTYPE_NAME
    // then writes and announces nothing.
    if (type == GetShowType()) return;
    SetConfig_Int(kView, "ShowType", type);
    Announce(source);
}

bool GetShowOnLine() { return GetConfig_Int(kView, "OnlineOnly", 0) != 0; }

void SetShowOnLine(bool onlineOnly, int source) {
    if (onlineOnly == GetShowOnLine()) return;
    SetConfig_Int(kView, "OnlineOnly", onlineOnly ? 1 : 0);
    Announce(source);
}

bool GetShowMyDepart() { return GetConfig_Int(kView, "MyDepartOnly", 0) != 0; }

void SetShowMyDepart(bool mine) {
    if (mine == GetShowMyDepart()) return;
    SetConfig_Int(kView, "MyDepartOnly", mine ? 1 : 0);
    Announce(0);
}

bool GetShowAtStartup() { return GetConfig_Int("tips", "ShowAtStartup", 1) != 0; }
// Sends no change event, unlike the view setters.
void SetShowAtStartup(bool show) { SetConfig_Int("tips", "ShowAtStartup", show ? 1 : 0); }

// Name "Ann" with account "ann7" gives "Ann" for type 0, "ann7" for 1 and "Ann(ann7)" for 2; an
// unknown type counts as 0.
wxString PersonLabel(const wxString& name, const wxString& jid, int type) {
    if (!name.empty() && type != SHOWTYPE_ID && type != SHOWTYPE_IDNAME) return name;  // the usual case: no account
    const wxString account = ParseName(jid);
    if (name.empty() || type == SHOWTYPE_ID) return account;
    return name + "(" + account + ")";
}
