/*
 * Passes what happens in the client on to the automation sinks connected to one CTalvixClient.
 * Reports arrive by two routes: events from the event centre reach the private handlers through
 * the table set up in the constructor, and direct callbacks reach the ITalvixCallBack overrides.
 * Both routes turn their texts into BStr values first and then hand a lambda to Fire, which runs
 * it on the client's sinks. The bridge holds no state but the client pointer, so a report that
 * comes while no sink is connected is dropped, not kept for later.
 */
#include "TalvixClientWXEvtHandler.h"

#include <AutomationEventTypes.h>
#include <ChatHelpers.h>
#include <DaxJabberEventCenter.h>
#include <OstrelEventTypes.h>
#include <OstrelManager.h>
#include <QuitEventTypes.h>

#include "AutomationDocuments.h"
#include "CTalvixClient.h"

using comlite::BStr;
using comlite::ITalvixClientEvent;

namespace {

/// A callback's text as a sink receives it: null stays null.
BStr Text(const wchar_t* text) {
    if (!text) return std::nullopt;
    // An empty text that is not null becomes a present, empty string, so a sink can tell it from
    // an absent one.
    return wxString(text);
}

/// Room kinds that automation clients hear of: single chats and type-5 rooms.
bool IsReportedRoomKind(int kind) { return kind == 1 || kind == 6; }

}  // namespace

// Hearing an event takes two steps per table row: Register asks the centre to deliver the type to
// this object, and Connect ties the type to the method that handles it. A new event needs one more
// row, and both steps follow from it.
TalvixClientWXEvtHandler::TalvixClientWXEvtHandler(CTalvixClient* client) : m_client(client) {
    struct Entry {
        wxEventType type;
        const char* name;
        void (TalvixClientWXEvtHandler::*handler)(wxCommandEvent&);
    };
    const Entry entries[] = {
        {cltEVT_TALVIX_CLOSED, "cltEVT_TALVIX_CLOSED", &TalvixClientWXEvtHandler::OnClientClosed},
        {jabEVT_JABBER_ACTIVELOGIN_SUCCESS, "jabEVT_JABBER_ACTIVELOGIN_SUCCESS",
         &TalvixClientWXEvtHandler::OnActiveLoginSuccess},
        {talEVT_CHATROOM_OPENED, "talEVT_CHATROOM_OPENED", &TalvixClientWXEvtHandler::OnChatRoomOpened},
        {talEVT_CHATROOM_CLOSED, "talEVT_CHATROOM_CLOSED", &TalvixClientWXEvtHandler::OnChatRoomClosed},
        {talEVT_OSTREL_MSGTYPE_ADD, "talEVT_OSTREL_MSGTYPE_ADD", &TalvixClientWXEvtHandler::OnMessageTypeAdded},
        {talEVT_OSTREL_MSGTYPE_DELETE, "talEVT_OSTREL_MSGTYPE_DELETE",
         &TalvixClientWXEvtHandler::OnMessageTypeDeleted},
    };
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    for (const Entry& entry : entries) {
        centre->Register(this, entry.type, "TalvixClientWXEvtHandler", entry.name);
        // The casts hide the handler's real signature from the compiler, so a type may stand in
        // the table only if its events are wxCommandEvent objects or derive from that class.
        Connect(entry.type, wxEventFunctionCast(static_cast<wxCommandEventFunction>(entry.handler)));
    }
}

// The centre was given this object's address in the constructor, so the registration has to end
// before the object is gone.
TalvixClientWXEvtHandler::~TalvixClientWXEvtHandler() { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }

// The null test comes first, so a bridge without a client answers false. The count is read anew at
// every call, because sinks may connect and leave between two reports.
bool TalvixClientWXEvtHandler::Listened() const { return m_client && m_client->Events().Count() > 0; }

// The callers' lambdas capture their local texts by reference, so a call must have finished on the
// sinks before Fire returns; it must not be stored or queued. The template is defined here and not
// in the header, so only this file can use it.
template <class Call>
void TalvixClientWXEvtHandler::Fire(Call&& call) {
    if (m_client) m_client->Events().Fire(std::forward<Call>(call));
}

void TalvixClientWXEvtHandler::OnClientClosed(wxCommandEvent& event) {
    event.Skip();  // every other listener hears of the close too
    if (event.GetEventType() == cltEVT_TALVIX_CLOSED) Fire([](ITalvixClientEvent& sink) { sink.OnClientClosed(0); });
}

void TalvixClientWXEvtHandler::OnActiveLoginSuccess(wxCommandEvent& event) {
    event.Skip();
    // The event's own data is not passed on; sinks learn only that it happened.
    Fire([](ITalvixClientEvent& sink) { sink.OnActiveLoginSuccess(); });
}

void TalvixClientWXEvtHandler::OnChatRoomOpened(wxCommandEvent& event) {
    event.Skip();
    const long kind = event.GetInt();
    // The test stands after Skip, so a room that is filtered out here still reaches the other
    // listeners. Kind 6 goes on to the sinks as 6, while kind 2 ends here without a call.
    if (!IsReportedRoomKind(kind)) return;
    const BStr room = ParseName(event.GetString());
    Fire([&](ITalvixClientEvent& sink) { sink.OnChatRoomOpened(room, kind); });
}

void TalvixClientWXEvtHandler::OnChatRoomClosed(wxCommandEvent& event) {
    event.Skip();
    const long kind = event.GetInt();
    // The same filter as for opening, so a sink is told of closings for just the kinds whose
    // openings it hears of.
    if (!IsReportedRoomKind(kind)) return;
    const BStr room = ParseName(event.GetString());
    Fire([&](ITalvixClientEvent& sink) { sink.OnChatRoomClosed(room, kind); });
}

// The event carries only the URI; label and id are looked up in the OstrelManager under it. Adding
// and deleting share one sink operation, and its last argument tells them apart: 0 here, 1 for a
// deletion.
void TalvixClientWXEvtHandler::OnMessageTypeAdded(wxCommandEvent& event) {
    event.Skip();
    const wxString uri = event.GetString();
    OstrelManager* types = OstrelManager::GetInstance();
    const BStr label = types->GetMsgTypeLabel(uri);
    const long typeId = talvix::automation::ReadLeadingDecimal(types->GetMsgTypeId(uri));
    const BStr uriText = uri;
    Fire([&](ITalvixClientEvent& sink) { sink.OnMessageTypeChanged(uriText, typeId, label, 0); });
}

// Nothing is looked up for a deleted type: the sink gets id 0 and no label, and has to recognise
// the type by its URI.
void TalvixClientWXEvtHandler::OnMessageTypeDeleted(wxCommandEvent& event) {
    event.Skip();
    const BStr uri = event.GetString();
    Fire([&](ITalvixClientEvent& sink) { sink.OnMessageTypeChanged(uri, 0, std::nullopt, 1); });
}

// ---- the event tap's reports, each to the sink operation of the same place ----

// Messages and presence come often: with no sink connected, no text is copied.
void TalvixClientWXEvtHandler::OnReceiveMsg(int type, const wchar_t* body, const wchar_t* sender) {
    if (!Listened()) return;
    const BStr b = Text(body), s = Text(sender);
    // With the body "hi" and a null sender, the sinks get the type unchanged, the text "hi" and an
    // absent sender.
    Fire([&](ITalvixClientEvent& sink) { sink.OnReceiveMsg(type, b, s); });
}
void TalvixClientWXEvtHandler::OnReceivePresence(int type, const wchar_t* show) {
    if (!Listened()) return;
    const BStr s = Text(show);
    Fire([&](ITalvixClientEvent& sink) { sink.OnReceivePresence(type, s); });
}
// From here on the callbacks do without the Listened test: their texts are converted even when
// nobody listens, and Fire then finds no sink to call.
void TalvixClientWXEvtHandler::OnSessionCreate(int kind, const wchar_t* room) {
    const BStr r = Text(room);
    Fire([&](ITalvixClientEvent& sink) { sink.OnSessionCreate(kind, r); });
}
void TalvixClientWXEvtHandler::OnSessionDismiss(const wchar_t* room) {
    const BStr r = Text(room);
    Fire([&](ITalvixClientEvent& sink) { sink.OnSessionDismiss(r); });
}
void TalvixClientWXEvtHandler::OnMucQuit(const wchar_t* room, const wchar_t* user) {
    const BStr r = Text(room), u = Text(user);
    Fire([&](ITalvixClientEvent& sink) { sink.OnMucQuit(r, u); });
}
void TalvixClientWXEvtHandler::OnMucKick(const wchar_t* room, const wchar_t* user) {
    const BStr r = Text(room), u = Text(user);
    Fire([&](ITalvixClientEvent& sink) { sink.OnMucKick(r, u); });
}
void TalvixClientWXEvtHandler::OnOutCalling(const wchar_t* text, const wchar_t* number) {
    const BStr t = Text(text), n = Text(number);
    Fire([&](ITalvixClientEvent& sink) { sink.OnOutCalling(t, n); });
}
void TalvixClientWXEvtHandler::OnInComing(const wchar_t* text, const wchar_t* other) {
    const BStr t = Text(text), o = Text(other);
    Fire([&](ITalvixClientEvent& sink) { sink.OnInComing(t, o); });
}
void TalvixClientWXEvtHandler::Reserved1(const wchar_t* text, const wchar_t* other) {
    const BStr t = Text(text), o = Text(other);
    // The sink's name for this operation has a CallBack prefix, as it has for the other reserved
    // ones below.
    Fire([&](ITalvixClientEvent& sink) { sink.CallBackReserved1(t, o); });
}
void TalvixClientWXEvtHandler::OnAssistenceResult(const wchar_t* text) {
    const BStr t = Text(text);
    Fire([&](ITalvixClientEvent& sink) { sink.OnAssistenceResult(t); });
}
void TalvixClientWXEvtHandler::OnAssistenceConnect(const wchar_t* text) {
    const BStr t = Text(text);
    Fire([&](ITalvixClientEvent& sink) { sink.OnAssistenceConnect(t); });
}
void TalvixClientWXEvtHandler::OnAudioRegisterSuccess(const wchar_t* text, const wchar_t* other) {
    const BStr t = Text(text), o = Text(other);
    Fire([&](ITalvixClientEvent& sink) { sink.OnAudioRegisterSuccess(t, o); });
}
void TalvixClientWXEvtHandler::OnAudioRegisterFailure(const wchar_t* text, const wchar_t* other) {
    const BStr t = Text(text), o = Text(other);
    Fire([&](ITalvixClientEvent& sink) { sink.OnAudioRegisterFailure(t, o); });
}
void TalvixClientWXEvtHandler::OnTransfer(const wchar_t* text) {
    const BStr t = Text(text);
    Fire([&](ITalvixClientEvent& sink) { sink.OnTransfer(t); });
}
void TalvixClientWXEvtHandler::OnAudioHangUp(const wchar_t* text, const wchar_t* other) {
    const BStr t = Text(text), o = Text(other);
    Fire([&](ITalvixClientEvent& sink) { sink.OnAudioHangUp(t, o); });
}
void TalvixClientWXEvtHandler::OnFileSendSuccess(const wchar_t* text, const wchar_t* sender, const wchar_t* receiver) {
    const BStr t = Text(text), s = Text(sender), r = Text(receiver);
    // The texts keep the callback's order: text, sender, receiver. All of them are BStr, so the
    // compiler would not notice two that were swapped.
    Fire([&](ITalvixClientEvent& sink) { sink.OnFileSendSuccess(t, s, r); });
}
void TalvixClientWXEvtHandler::OnFileSendFailure(const wchar_t* text, const wchar_t* sender, const wchar_t* receiver) {
    const BStr t = Text(text), s = Text(sender), r = Text(receiver);
    Fire([&](ITalvixClientEvent& sink) { sink.OnFileSendFailure(t, s, r); });
}
void TalvixClientWXEvtHandler::OnFileRecvSuccess(const wchar_t* text, const wchar_t* sender, const wchar_t* receiver) {
    const BStr t = Text(text), s = Text(sender), r = Text(receiver);
    Fire([&](ITalvixClientEvent& sink) { sink.OnFileRecvSuccess(t, s, r); });
}
void TalvixClientWXEvtHandler::OnFileRecvFailure(const wchar_t* text, const wchar_t* sender, const wchar_t* receiver) {
    const BStr t = Text(text), s = Text(sender), r = Text(receiver);
    Fire([&](ITalvixClientEvent& sink) { sink.OnFileRecvFailure(t, s, r); });
}
void TalvixClientWXEvtHandler::OnAudioRecordingSuccess(const wchar_t* caller, const wchar_t* called,
                                                       const wchar_t* text) {
    const BStr a = Text(caller), b = Text(called), t = Text(text);
    // Here the free text comes last, after caller and called, unlike in the file reports above,
    // where it comes first.
    Fire([&](ITalvixClientEvent& sink) { sink.OnAudioRecordingSuccess(a, b, t); });
}
void TalvixClientWXEvtHandler::OnAudioRecordingFailure(const wchar_t* caller, const wchar_t* called,
                                                       const wchar_t* text) {
    const BStr a = Text(caller), b = Text(called), t = Text(text);
    Fire([&](ITalvixClientEvent& sink) { sink.OnAudioRecordingFailure(a, b, t); });
}

// Operations without arguments answer the last sink's answer (nothing uses it).
#define TALVIX_BRIDGE_PLAIN(Operation, SinkOperation)                                    \
    int TalvixClientWXEvtHandler::Operation() {                                          \
        int answer = 0;                                                                  \
        Fire([&](ITalvixClientEvent& sink) { answer = static_cast<int>(sink.SinkOperation()); }); \
        return answer;                                                                   \
    }
// The first name is the method of this class, the second the sink's; they differ only for the
// reserved operations. With no client or no sink the answer stays 0. If two sinks answer 3 and
// then 5, the method answers 5.
TALVIX_BRIDGE_PLAIN(OnAssistencesvrDiscon, OnAssistencesvrDiscon)
TALVIX_BRIDGE_PLAIN(OnAssistencecltDiscon, OnAssistencecltDiscon)
TALVIX_BRIDGE_PLAIN(OnAudioCallOutSuccess, OnAudioCallOutSuccess)
TALVIX_BRIDGE_PLAIN(OnAudioCallOutSuccTalk, OnAudioCallOutSuccTalk)
TALVIX_BRIDGE_PLAIN(OnAudioCallOutFailure, OnAudioCallOutFailure)
TALVIX_BRIDGE_PLAIN(OnAudioHoldSuccess, OnAudioHoldSuccess)
TALVIX_BRIDGE_PLAIN(Reserved2, CallBackReserved2)
TALVIX_BRIDGE_PLAIN(OnAudioGetHoldSuccess, OnAudioGetHoldSuccess)
TALVIX_BRIDGE_PLAIN(Reserved3, CallBackReserved3)
TALVIX_BRIDGE_PLAIN(OnAudioAnswerSuccess, OnAudioAnswerSuccess)
TALVIX_BRIDGE_PLAIN(Reserved4, CallBackReserved4)
#undef TALVIX_BRIDGE_PLAIN
