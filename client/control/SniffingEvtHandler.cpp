/*
 * Forwards what happens in the client to the one callback object set through RegisterCallBack, and
 * drops a report while none is set. Reports arrive by two routes. Events from DaxJabberEventCenter
 * reach the On... handlers through the event table, while hooks reach the interceptors, which find
 * this object through the shared TapLink and call the callback themselves. Phone events take both:
 * CallEventInterceptor queues them here and OnSniffingEvt translates their codes. The link must be
 * cut before the object goes, because hooks may run on other threads at that moment.
 */
#include "SniffingEvtHandler.h"

#include <AutomationEventTypes.h>
#include <ChatHelpers.h>
#include <DaxJabberEventCenter.h>
#include <DaxJabberJob.h>
#include <JabberMessageEvent.h>
#include <JabberSimpleEvent.h>
#include <PanelEventTypes.h>
#include <Presence.h>
#include <PresenceManager.h>
#include <RoomNoticePackets.h>
#include <TopFrameEventTypes.h>

#include "SniffingInterceptors.h"

using namespace talvix::automation;

wxDEFINE_EVENT(talEVT_SNIFFING_CALLEVENT, wxCommandEvent);

// The table only says which method handles an event; apart from talEVT_SNIFFING_CALLEVENT, an
// event must also be registered in initEvt for the event center to deliver it. That one is queued
// straight to this object by CallEventInterceptor, so it has no entry there.
wxBEGIN_EVENT_TABLE(SniffingEvtHandler, wxEvtHandler)
    wx__DECLARE_EVT0(jabEVT_JABBER_MSG, JabberMessageEventHandler(SniffingEvtHandler::OnReceiveMsg))
    wx__DECLARE_EVT0(jabEVT_JABBER_PRESENCE, JabberSimpleEventHandler(SniffingEvtHandler::OnReceivePresence))
    wx__DECLARE_EVT0(jabEVT_JABBER_MUC_SUCCESS, JabberEventHandler(SniffingEvtHandler::OnMucSuccess))
    EVT_COMMAND(wxID_ANY, cltEVT_MUCROOM_USERDISMISS, SniffingEvtHandler::OnMucRoomUserDismiss)
    EVT_COMMAND(wxID_ANY, cltEVT_MUCROOM_USERQUIT, SniffingEvtHandler::OnMucRoomUserQuit)
    EVT_COMMAND(wxID_ANY, cltEVT_MUCROOM_USERKICK, SniffingEvtHandler::OnMucRoomUserKick)
    EVT_COMMAND(wxID_ANY, cltEVT_ASSISTENCE_RESULT, SniffingEvtHandler::OnAssistenceResult)
    EVT_COMMAND(wxID_ANY, cltEVT_ASSISTENCE_CONNECT, SniffingEvtHandler::OnAssistenceContact)
    EVT_COMMAND(wxID_ANY, cltEVT_ASSISTENCESVR_STAR, SniffingEvtHandler::OnAssistencesvrStar)
    EVT_COMMAND(wxID_ANY, cltEVT_ASSISTENCESVR_DISCON, SniffingEvtHandler::OnAssistencesvrDiscon)
    EVT_COMMAND(wxID_ANY, cltEVT_ASSISTENCECLT_DISCON, SniffingEvtHandler::OnAssistencecltDiscon)
    EVT_COMMAND(wxID_ANY, cltEVT_ASSISTENCESCLIENT_STAR, SniffingEvtHandler::OnAssitenceCltStar)
    EVT_COMMAND(wxID_ANY, cltEVT_ASSISTENCE_RIGHT, SniffingEvtHandler::OnAssistenceRight)
    EVT_COMMAND(wxID_ANY, talEVT_SNIFFING_CALLEVENT, SniffingEvtHandler::OnSniffingEvt)
    wx__DECLARE_EVT0(jabEVT_JABBER_CHECK_USERS, JabberEventHandler(SniffingEvtHandler::OnCheckUsers))
wxEND_EVENT_TABLE()

SniffingEvtHandler::SniffingEvtHandler() : m_link(std::make_shared<TapLink>()) {
    // Set before initInterceptors, because a hook may fire as soon as its interceptor is
    // registered, and with a null tap its report would be skipped.
    m_link->tap = this;
    initEvt();
    initInterceptors();
}

// Calling DetachInterceptors again after an earlier explicit call does no harm: the tap is already
// null and the list of interceptors empty.
SniffingEvtHandler::~SniffingEvtHandler() {
    DaxJabberEventCenter::GetInstance()->UnRegister(this, -1);
    DetachInterceptors();
}

void SniffingEvtHandler::initEvt() {
    // The join of a room (jabEVT_JABBER_MUC_SUCCESS) stays unregistered: rooms
    // joined are not reported.
    struct Entry {
        wxEventType type;
        const char* owner;
        const char* name;
    };
    const Entry entries[] = {
        {jabEVT_JABBER_MSG, "SniffingEvtHandler", "jabEVT_JABBER_MSG"},
        {jabEVT_JABBER_PRESENCE, "SniffingEvtHandler", "jabEVT_JABBER_PRESENCE"},
        {cltEVT_MUCROOM_USERDISMISS, "", ""},
        {cltEVT_MUCROOM_USERQUIT, "", ""},
        {cltEVT_MUCROOM_USERKICK, "", ""},
        {cltEVT_ASSISTENCE_RESULT, "DaxTalkPanel", "cltEVT_ASSISTENCE_RESULT"},
        {cltEVT_ASSISTENCE_CONNECT, "DaxTalkPanel", "cltEVT_ASSISTENCE_CONNECT"},
        {cltEVT_ASSISTENCESVR_STAR, "", ""},
        {cltEVT_ASSISTENCESVR_DISCON, "", ""},
        {cltEVT_ASSISTENCECLT_DISCON, "", ""},
        {cltEVT_ASSISTENCESCLIENT_STAR, "", ""},
        {cltEVT_ASSISTENCE_RIGHT, "", ""},
        {jabEVT_JABBER_CHECK_USERS, "", ""},
    };
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    for (const Entry& entry : entries) centre->Register(this, entry.type, entry.owner, entry.name);
}

// All five interceptors share one link, so clearing its tap once silences them together. The list
// is kept because unregistering needs the same hook names and the same pointers again.
void SniffingEvtHandler::initInterceptors() {
    m_interceptors = {
        std::make_shared<CallEventInterceptor>(m_link),
        std::make_shared<CreateSingleUserChatRoomInterceptor>(m_link),
        std::make_shared<DaxTransferFileCtrlInterceptor>(m_link),
        std::make_shared<AudiorecordingInterceptor>(m_link),
        std::make_shared<SendJabberMessageInterceptor>(m_link),
    };
    for (const auto& interceptor : m_interceptors) RegisterInerceptor(interceptor->HookName(), interceptor);
}

// Must not be called from a callback that an interceptor is making: that thread already holds the
// link's mutex, which is not recursive, and would wait for itself.
void SniffingEvtHandler::DetachInterceptors() {
    {
        std::lock_guard<std::mutex> lock(m_link->mutex);  // waits for a report in flight
        m_link->tap = nullptr;
    }
    // The mutex is free again here, so a hook that was waiting for it can go on, find no tap and
    // simply pass its run on.
    for (const auto& interceptor : m_interceptors) UnRegisterInterceptor(interceptor->HookName(), interceptor.get());
    m_interceptors.clear();  // a run under way keeps its own share
}

// Passing null stops the reports. The lock covers the interceptors only; the event handlers read
// m_callback without it, so change the callback on the thread that runs them.
void SniffingEvtHandler::RegisterCallBack(comlite::ITalvixCallBack* callback) {
    std::lock_guard<std::mutex> lock(m_link->mutex);  // hooks read it on their threads
    m_callback = callback;
}

void SniffingEvtHandler::OnReceiveMsg(JabberMessageEvent& event) {
    if (!m_callback) return;
    const MessageBean& bean = event.Bean();
    // The root address stands in when the message names no sender of its own.
    const wxString sender = bean.GetSender().empty() ? bean.GetRootFrom() : bean.GetSender();
    // The user's own messages are left out here because SendJabberMessageInterceptor reports them
    // on sending; otherwise a client could see the same text twice.
    if (IsEqualJid(sender, DaxJabberJob::GetInstance()->GetMyJid())) return;
    m_callback->OnReceiveMsg(bean.GetMessageType(), bean.GetBody().wc_str(), GetJidWithoutResource(sender).wc_str());
}

// The event serves only as a trigger: it shows that the user's own presence changed, and the
// values reported are then read from PresenceManager. Presences of other contacts end at the
// address comparison.
void SniffingEvtHandler::OnReceivePresence(JabberSimpleEvent& event) {
    if (!m_callback) return;
    const Presence* presence = Presence::FromBean(event.GetBean());
    if (!presence) return;
    if (!IsEqualJid(GetJidWithoutResource(presence->GetJid()), DaxJabberJob::GetInstance()->GetMyJid())) return;
    const Presence* mine = PresenceManager::GetInstance()->GetMyPresence();
    // No stored presence counts as being offline, so the client still gets a report.
    if (!mine) {
        m_callback->OnReceivePresence(PTYPE_OFFLINE, L"");
        return;
    }
    const int type = mine->GetType();
    // Other presence types are dropped without a report, so the client keeps the last state it was
    // told.
    if (type == PTYPE_AVAILABLE || type == PTYPE_AWAY || type == PTYPE_OFFLINE)
        m_callback->OnReceivePresence(type, mine->GetShow().wc_str());
}

void SniffingEvtHandler::OnMucSuccess(JabberEvent& event) {
    if (m_callback) m_callback->OnSessionCreate(2, event.GetString().wc_str());
}

void SniffingEvtHandler::OnMucRoomUserDismiss(wxCommandEvent& event) {
    // The cast yields null both for a missing payload and for one of another class, and either way
    // the event is ignored.
    const auto* dismissed = dynamic_cast<MucRoomUserDismiss*>(event.GetClientObject());
    if (m_callback && dismissed) m_callback->OnSessionDismiss(dismissed->GetMucRoomid().wc_str());
}

void SniffingEvtHandler::OnMucRoomUserQuit(wxCommandEvent& event) {
    const auto* left = dynamic_cast<MucRoomUserQuit*>(event.GetClientObject());
    if (!m_callback || !left) return;
    const wxString room = left->GetMucRoomid();
    // One call per user: if two users leave together, the client gets two OnMucQuit calls with the
    // same room.
    for (const wxString& user : left->GetMucRoomQuitUsers())
        m_callback->OnMucQuit(room.wc_str(), GetJidWithoutResource(user).wc_str());
}

void SniffingEvtHandler::OnMucRoomUserKick(wxCommandEvent& event) {
    // A kick carries the same payload class as a quit; only the event type tells them apart, so
    // the two handlers must stay bound to their own events.
    const auto* removed = dynamic_cast<MucRoomUserQuit*>(event.GetClientObject());
    if (!m_callback || !removed) return;
    const wxString room = removed->GetMucRoomid();
    for (const wxString& user : removed->GetMucRoomQuitUsers())
        m_callback->OnMucKick(room.wc_str(), GetJidWithoutResource(user).wc_str());
}

void SniffingEvtHandler::OnAssistenceResult(wxCommandEvent& event) {
    if (m_callback) m_callback->OnAssistenceResult(event.GetString().wc_str());
}

void SniffingEvtHandler::OnAssistenceContact(wxCommandEvent& event) {
    if (m_callback) m_callback->OnAssistenceConnect(event.GetString().wc_str());
}

void SniffingEvtHandler::OnAssistencesvrDiscon(wxCommandEvent&) {
    if (m_callback) m_callback->OnAssistencesvrDiscon();
}

void SniffingEvtHandler::OnAssistencecltDiscon(wxCommandEvent&) {
    if (m_callback) m_callback->OnAssistencecltDiscon();
}

// These three events are registered but produce no report. As the handlers do not call Skip,
// wxWidgets treats the events as processed.
void SniffingEvtHandler::OnAssistencesvrStar(wxCommandEvent&) {}
void SniffingEvtHandler::OnAssitenceCltStar(wxCommandEvent&) {}
void SniffingEvtHandler::OnAssistenceRight(wxCommandEvent&) {}

void SniffingEvtHandler::OnSniffingEvt(wxCommandEvent& event) {
    // Checked again although the interceptor did so before queuing, since the callback may have
    // been cleared in between.
    if (!m_callback) return;
    const wxString text = event.GetString();
    // Several codes share one report: 6, 14 and 23 all end in OnAudioHangUp, and 7, 8 and 15 in
    // OnAudioCallOutFailure. Only the incoming call and the hang-up pass the text on. Codes
    // without a case, such as 3 or 9, are ignored.
    switch (event.GetInt()) {
        case 1: m_callback->OnAudioRegisterSuccess(nullptr, nullptr); break;
        case 2: m_callback->OnAudioRegisterFailure(nullptr, nullptr); break;
        case 4: m_callback->OnInComing(nullptr, text.wc_str()); break;
        case 5: m_callback->OnAudioCallOutSuccTalk(); break;
        case 6:
        case 14:
        case 23: m_callback->OnAudioHangUp(text.wc_str(), nullptr); break;
        case 7:
        case 8:
        case 15: m_callback->OnAudioCallOutFailure(); break;
        case 12: m_callback->OnAudioCallOutSuccess(); break;
        case 13: m_callback->OnAudioAnswerSuccess(); break;
        case 21: m_callback->OnAudioHoldSuccess(); break;
        case 22: m_callback->OnAudioGetHoldSuccess(); break;
        default: break;
    }
}

// The process-wide handler carries the answers (CheckAnswerHandler in
// HostMessageFunctions.cpp): an automation object's tap has nothing more to do with them.
void SniffingEvtHandler::OnCheckUsers(JabberEvent& event) {
    event.Skip();
}
