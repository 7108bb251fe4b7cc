/*
 * Turns the fields of the hit-list, label and lecture requests into payload text. Each packet
 * checks its own action and fields first, and an empty string means that there is no payload to
 * write. The namespace constants are shared by the builders here.
 */
#include "CorlanPackets.h"

#include "ChatHelpers.h"
#include "DaxJabberJob.h"
#include "PluginPayload.h"

const char* const kNsHitList = "jabber:iq:financehitlist";
const char* const kNsInterfaceLabels = "jabber:iq:getinterfacelabels";
const char* const kNsLecture = "jabber:iq:lecture";

namespace {
// The hit list's "myname" and the lecture's "myid" both carry this value.
wxString MyName() { return ParseName(DaxJabberJob::GetInstance()->GetMyJid()); }
}  // namespace

wxString IQHitList::GetChildElementXML() const {
    switch (m_action) {
        case kAdd:
            if (m_peerName.empty() || m_peerIp.empty()) return wxString();
            return plugincommon::PayloadWriter(kNsHitList, "add")
                .Child("myname", MyName())
                .Open("peer")
                .Child("name", m_peerName)
                .Child("ip", m_peerIp)
                .Close("peer")
                .OptionalChild("desc", m_desc)
                .List("discords", "evden", m_discords)
                .Finish();
        // Unlike add, getip does not test the name; the caller has to.
        case kGetIp:
            return plugincommon::PayloadWriter(kNsHitList, "getip")
                .Open("peer")
                .Child("name", m_peerName)
                .Close("peer")
                .Finish();
        default:
            return wxString();
    }
}

wxString IQLabelInterface::GetChildElementXML() const {
    return wxString("<x xmlns=\"") + kNsInterfaceLabels + "\"/>";
}

wxString IQLecture::ActionWord(int action) {
    static const char* const kWords[] = {"add", "exit", "fetch", "dismiss", "kick", "forbid", "unforbid", "getforbid"};
    // Codes start at 1 and the table at 0: kKick is 5 and reads kWords[4], "kick". The enum and
    // the table must keep the same order.
    return action >= kAdd && action <= kGetForbid ? wxString(kWords[action - 1]) : wxString();
}

wxString IQLecture::GetChildElementXML() const {
    if (m_sessionId.empty() || m_action == kNone) return wxString();
    // The empty wrapper puts the `user` elements directly under `x`, one for each entry; without
    // users none is written.
    return plugincommon::PayloadWriter(kNsLecture, ActionWord(m_action))
        .Child("sessionId", m_sessionId)
        .Child("myid", MyName())
        .List(wxEmptyString, "user", m_users)
        .Finish();
}
