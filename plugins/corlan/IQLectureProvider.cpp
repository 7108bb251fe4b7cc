/*
 * Reads a lecture reply in one pass into a LectureReply, then branches on its action. In most
 * branches `figure` tells whether the signed-in user is the lecture's expert or audience, and so
 * which event goes out. Where a branch changes LectureManager's store, it does so before sending
 * the event, so handlers see the new state. Event data lives on ParseIQ's stack and is valid only
 * during the send.
 */
#include "IQLectureProvider.h"

#include <wx/arrstr.h>

#include "ChatHelpers.h"
#include "CorlanEventTypes.h"
#include "CorlanPackets.h"
#include "DaxDataCollect.h"
#include "DaxJabberJob.h"
#include "DaxUserSimpleInfo.h"
#include "LectureManager.h"
#include "OrgUtil.h"
#include "PluginEvents.h"
#include "PluginReply.h"

wxIMPLEMENT_DYNAMIC_CLASS(IQLectureProvider, IQProvider);

using plugincommon::IsNamed;
using plugincommon::SendPluginEvent;

namespace {

/// What one walk over a reply's children keeps: the last text of each
/// single-valued child, the user references in order, and the raw user nodes.
struct LectureReply {
    wxString figure, sessionId, title, startTime, endTime, forbid;
    wxArrayString userRefs;
    std::vector<wxXml2Node> userNodes;

    // The role is compared with its exact case, unlike element names and the action.
    bool IsExpert() const { return figure == "expert"; }
    bool IsAudience() const { return figure == "audience"; }
};

// Order among different children does not matter; a repeated single-valued child overwrites the
// earlier text, and unknown children are ignored.
LectureReply Read(const wxXml2Node& x) {
    LectureReply r;
    plugincommon::ForEachChild(x, [&](const wxXml2Node& c) {
        if (IsNamed(c, "figure")) r.figure = c.GetNodeContent();
        else if (IsNamed(c, "sessionId")) r.sessionId = c.GetNodeContent();
        else if (IsNamed(c, "title")) r.title = c.GetNodeContent();
        else if (IsNamed(c, "starttime")) r.startTime = c.GetNodeContent();
        else if (IsNamed(c, "endtime")) r.endTime = c.GetNodeContent();
        else if (IsNamed(c, "forbid")) r.forbid = c.GetNodeContent();
        else if (IsNamed(c, "user")) {
            r.userNodes.push_back(c);
            // The reference comes from the element's text, while AddItemUser reads the same node's
            // attributes. An entry is added even when the text is empty, so userRefs and userNodes
            // keep the same length and order.
            r.userRefs.Add(GetJidWithoutResource(c.GetNodeContent()));
        }
    });
    return r;
}

// The expert is passed in because its source depends on the action: the signed-in user for fetch,
// the user record for add. The forbid flag is not copied here; the add branch sets it.
LectureBean BeanOf(const LectureReply& r, const wxString& expert) {
    LectureBean bean;
    bean.SetSessionId(r.sessionId);
    bean.SetTitle(r.title);
    bean.SetFigure(r.figure);
    bean.SetExpert(expert);
    bean.SetStartTime(r.startTime);
    bean.SetEndTime(r.endTime);
    return bean;
}

}  // namespace

// Both JID fields get the same value without resource, so the full JID names no particular client.
// A missing `sex` becomes "0".
void IQLectureProvider::AddItemUser(DaxUserSimpleInfo& info, wxXml2Node& node) {
    const wxString jid = GetJidWithoutResource(node.GetPropVal("jid"));
    info.SetUserJid(jid);
    info.SetFullJid(jid);
    info.SetUserName(node.GetPropVal("name"));
    info.SetNick(node.GetPropVal("nick"));
    info.SetSex(node.GetPropVal("sex", "0"));
}

Packet_Iq* IQLectureProvider::ParseIQ(Packet_Iq* packet) {
    if (!packet) return nullptr;
    const IQLecture copy(*packet);
    const wxXml2Node x = plugincommon::ReplyPayload(copy);
    if (!x) return nullptr;
    // Lowered once, so the comparisons below ignore the case of the action.
    const wxString action = x.GetPropVal("action").Lower();
    LectureReply r = Read(x);
    LectureManager* lectures = LectureManager::GetInstance();
    // Every branch but dismiss needs a session id to send its event.
    const bool hasSession = !r.sessionId.empty();

    if (action == "fetch") {
        DaxDataCollect audience;
        wxArrayString jids;
        for (wxXml2Node& node : r.userNodes) {
            DaxUserSimpleInfo info;
            AddItemUser(info, node);
            // Skipped users are missing from both lists, so the user information is asked for the
            // same people that the audience holds.
            if (!info.IsOk()) continue;
            jids.Add(info.GetUserJid());
            audience.Append(info);
        }
        // Runs before the role is tested, so the lookup is made for every fetch reply, even one
        // that stores nothing.
        OrgUtil::GetInstance()->GetUserInfo(jids);
        if (r.IsExpert() && hasSession) {
            // The expert is the one who fetches, so the signed-in user's own JID goes into the
            // bean.
            lectures->PersisteSaveLecture(BeanOf(r, DaxJabberJob::GetInstance()->GetMyJid()));
            SendPluginEvent(jabEVT_JABBER_EXPERT_COME, r.sessionId, &audience);
        }
    } else if (action == "add") {
        // Every user element writes into the one record: the last one's attributes win.
        DaxUserSimpleInfo info;
        for (wxXml2Node& node : r.userNodes) AddItemUser(info, node);
        OrgUtil::GetInstance()->GetUserInfo(info.GetUserJid(), false);
        DaxDataCollect users;
        users.Append(info);
        if (r.IsAudience() && hasSession) {
            // When the signed-in user joins as audience, the `user` record describes the expert,
            // so its JID becomes the bean's expert. In the expert's branch below, the same record
            // describes the new member and nothing is stored.
            LectureBean bean = BeanOf(r, GetJidWithoutResource(info.GetUserJid()));
            // "true" in any case forbids; a missing or other text does not.
            bean.SetIsForbid(r.forbid.CmpNoCase("true") == 0);
            lectures->PersisteSaveLecture(bean);
            SendPluginEvent(jabEVT_JABBER_AUDIENCE_COME, r.sessionId, &users);
        } else if (r.IsExpert() && hasSession) {
            SendPluginEvent(jabEVT_JABBER_AUDIENCE_ADD, r.sessionId, &users);
        }
    } else if (action == "exit") {
        if (r.IsExpert() && hasSession) {
            // One entry in every case: the last user named, or an empty string when there is none.
            // With users a and b, the event carries b.
            wxArrayString leaving(1, r.userRefs.empty() ? wxString() : r.userRefs.Last());
            SendPluginEvent(jabEVT_JABBER_AUDIENCE_DELETE, r.sessionId, &leaving);
        }
    } else if (action == "dismiss") {
        // The role plays no part here: whoever gets this reply has the lecture deleted and is told
        // afterwards.
        lectures->PersisteDeleteLecture(r.sessionId);
        SendPluginEvent(jabEVT_JABBER_EXPERT_DISMISS, r.sessionId);
    } else if (action == "kick") {
        if (r.IsAudience() && hasSession) {
            // Only the kicked user's own copy of the lecture is deleted; on the expert's side the
            // lecture stays and just the event goes out.
            lectures->PersisteDeleteLecture(r.sessionId);
            SendPluginEvent(jabEVT_JABBER_AUDIENCE_KICK, r.sessionId);
        } else if (r.IsExpert() && hasSession) {
            SendPluginEvent(jabEVT_JABBER_EXPERT_KICK, r.sessionId, &r.userRefs);
        }
    } else if (action == "forbid") {
        if (r.IsAudience() && hasSession) {
            SendPluginEvent(jabEVT_JABBER_AUDIENCE_FORBID, r.sessionId);
        } else if (r.IsExpert() && hasSession) {
            // Forbidden users are recorded on the expert's side; the audience's side gets only the
            // event.
            lectures->PersisteAddLectureForbidUsers(r.sessionId, r.userRefs);
            SendPluginEvent(jabEVT_JABBER_EXPERT_FORBID, r.sessionId, &r.userRefs);
        }
    } else if (action == "unforbid") {
        if (r.IsAudience() && hasSession) {
            SendPluginEvent(jabEVT_JABBER_AUDIENCE_UNFORBID, r.sessionId);
        } else if (r.IsExpert() && hasSession) {
            lectures->PersisteRemoveLectureForbidUsers(r.sessionId, r.userRefs);
            SendPluginEvent(jabEVT_JABBER_EXPERT_UNFORBID, r.sessionId, &r.userRefs);
        }
    } else if (action == "getforbid") {
        if (r.IsExpert() && hasSession) {
            // Uses the same store call as forbid, so the server's list goes through the path of a
            // new ban; only the event differs.
            lectures->PersisteAddLectureForbidUsers(r.sessionId, r.userRefs);
            SendPluginEvent(jabEVT_JABBER_EXPERT_GETFORBIDUSER, r.sessionId, &r.userRefs);
        }
    }
    // add_fail, fetch_fail and unknown actions change nothing.
    return nullptr;
}
