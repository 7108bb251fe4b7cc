/*
 * Asks the IM server to open a video room and reports its answer. CreateAutoVideoRoom sends the
 * request built by BuildRequest and keeps its id in m_waiting. Listen hooks OnIq to incoming IQ
 * events while such ids are open, and OnIq matches a reply by id and passes the outcome on as
 * cltEVT_VIDEOROOM_READY. MeetingAddress stands apart and works from its arguments alone.
 */
#include "VideoUnit.h"

#include <atomic>
#include <memory>

#include "ChatHelpers.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "JabberEvent.h"
#include "JabberEventTypes.h"
#include "Packet_Iq.h"
#include "wxXml2.h"

wxDEFINE_EVENT(cltEVT_VIDEOROOM_READY, wxCommandEvent);

namespace {
const char* const kNamespace = "urn:talvix:videoroom";
}

VideoUnit* VideoUnit::GetInstance() {
    // Built with new because the constructor is private, which std::make_unique could not reach.
    static std::unique_ptr<VideoUnit> instance(new VideoUnit);
    return instance.get();
}

VideoUnit::~VideoUnit() { Listen(false); }

// Heard only while a request waits, so nothing stays registered at exit.
void VideoUnit::Listen(bool on) {
    // A repeated call must change nothing: several requests can wait at once, and a second Bind
    // would add OnIq twice.
    if (on == m_listening) return;
    m_listening = on;
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    if (on) {
        centre->Register(this, jabEVT_JABBER_IQ, "VideoUnit", "jabEVT_JABBER_IQ");
        Bind(jabEVT_JABBER_IQ, &VideoUnit::OnIq, this);
    } else {
        centre->UnRegister(this, -1);
        Unbind(jabEVT_JABBER_IQ, &VideoUnit::OnIq, this);
    }
}

wxString VideoUnit::BuildRequest(const wxString& iqId, const wxString& domain, const wxArrayString& users,
                                 const wxArrayString& groups, const wxArrayString& departments,
                                 const wxString& name) {
    wxString xml = "<iq type=\"set\" id=\"" + wxXml2Escape(iqId) + "\" to=\"" + wxXml2Escape(domain) +
                   "\"><videoroom xmlns=\"" + kNamespace + "\"";
    // Callers' texts are escaped throughout, so a quote or ampersand in a name cannot end its
    // attribute early.
    if (!name.empty()) xml += " name=\"" + wxXml2Escape(name) + "\"";
    xml += ">";
    for (const wxString& jid : users) xml += "<user jid=\"" + wxXml2Escape(GetJidWithoutResource(jid)) + "\"/>";
    for (const wxString& id : departments) xml += "<department id=\"" + wxXml2Escape(id) + "\"/>";
    for (const wxString& group : groups) xml += "<group name=\"" + wxXml2Escape(group) + "\"/>";
    return xml + "</videoroom></iq>";
}

wxString VideoUnit::CreateAutoVideoRoom(const wxArrayString& users, const wxArrayString& groups,
                                        const wxArrayString& departments, const wxString& name) {
    static std::atomic<unsigned> counter{0};
    if (users.empty() && groups.empty() && departments.empty()) return wxString();
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    if (!job->IsConnected()) return wxString();
    const wxString id = wxString::Format("video%u", ++counter);
    Listen(true);
    if (!job->StringSend(BuildRequest(id, job->GetServername(), users, groups, departments, name))) {
        // Another request may still wait for its answer, so a failed send stops listening only
        // when none does.
        if (m_waiting.empty()) Listen(false);
        return wxString();
    }
    m_waiting.insert(id);
    return id;
}

wxString VideoUnit::MeetingAddress(const wxString& pageUrl, const wxString& roomId, const wxString& user) {
    const wxString lower = pageUrl.Lower();
    if (!lower.StartsWith("http://") && !lower.StartsWith("https://")) return wxString();
    // The parameters go before any fragment.
    wxString base = pageUrl;
    wxString fragment;
    const int hash = base.Find('#');
    if (hash != wxNOT_FOUND) {
        fragment = base.Mid(hash);
        base = base.Left(hash);
    }
    // A page ending in "p?x=1#top" with room "r1" and user "ann" ends in
    // "p?x=1&room=r1&username=ann#top". Without a query the joiner is "?", and after a trailing
    // "?" or "&" it is empty.
    const wxString join = base.Contains("?") ? (base.EndsWith("?") || base.EndsWith("&") ? "" : "&") : "?";
    const wxString room = roomId.empty() ? wxString() : "room=" + UrlEncode(roomId) + "&";
    return base + join + room + "username=" + UrlEncode(user) + fragment;
}

void VideoUnit::OnIq(JabberEvent& event) {
    // Skipped first so that other handlers still get the IQ, whether or not it is ours.
    event.Skip();
    auto* iq = dynamic_cast<Packet_Iq*>(event.GetDaxXml());
    // erase both tests and consumes the id: foreign replies and a second reply to the same request
    // stop here.
    if (!iq || m_waiting.erase(iq->GetRootId()) == 0) return;
    if (m_waiting.empty()) Listen(false);
    wxCommandEvent ready(cltEVT_VIDEOROOM_READY);
    const wxXml2Node room = iq->GetNode().GetFirstChildElement();
    long members = 0;
    // Success needs a room id and a numeric member count; a result lacking either is reported as
    // -1, like an error.
    if (iq->GetRootType() == "result" && room.IsOk() && !room.GetPropVal("id").empty() &&
        room.GetPropVal("members").ToLong(&members)) {
        ready.SetInt(static_cast<int>(members));
        ready.SetString(room.GetPropVal("id"));
    } else {
        ready.SetInt(-1);
        ready.SetString(iq->GetErrorText().empty() ? iq->GetErrorCondition() : iq->GetErrorText());
    }
    DaxJabberEventCenter::GetInstance()->SendEvent(ready, 0);
}
