// Conference rooms and video names.
#include "ConfUtil.h"

#include "ChatHelpers.h"
#include "OrgUtil.h"

ConfUtil* ConfUtil::GetInstance() {
    static ConfUtil instance;
    return &instance;
}

// True means that the request went out, not that a name has come.
bool ConfUtil::GetVideoName() {
    return !OrgUtil::SendIqGet("jabber:iq:talvix:videoname", {}, "query", wxString()).empty();
}

// The room's users are not returned here; true only reports sending.
bool ConfUtil::GetRoomUsers(const wxString& room) {
    return !OrgUtil::SendIqGet("jabber:iq:talvix:roomusers", {{"room", room}}, "query", wxString()).empty();
}
