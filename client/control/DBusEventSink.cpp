/*
 * Forwards the client's automation events to one D-Bus peer. Each override hands its own name and
 * its arguments, in declared order, to the private Emit template, which builds a signal for the
 * shared target and either queues it or writes it at once. The overrides decide nothing themselves
 * and keep no state, so events raised on one thread are passed on in the order of the calls. D-Bus
 * tells signals apart by name and carries their arguments by position, so both matter to the
 * receiver.
 */
#include "DBusEventSink.h"

namespace talvix::automation {

// Both strings are moved into a single SignalTarget, made once here and reused for every event.
// The queue may be null and stays the same for the sink's life, so a sink does not switch between
// queued and direct writing.
DBusEventSink::DBusEventSink(GDBusConnection* connection, std::string destination, std::string objectPath,
                             std::shared_ptr<SignalQueue> queue)
    : m_target(std::make_shared<SignalTarget>(connection, std::move(destination), std::move(objectPath))),
      m_queue(std::move(queue)) {}

void DBusEventSink::OnClientClosed(long zero) { Emit("OnClientClosed", zero); }
void DBusEventSink::OnChatRoomOpened(const BStr& room, long kind) { Emit("OnChatRoomOpened", room, kind); }
void DBusEventSink::OnChatRoomClosed(const BStr& room, long kind) { Emit("OnChatRoomClosed", room, kind); }
// A reserved slot is forwarded like the others, here with no arguments.
void DBusEventSink::Reserved1() { Emit("Reserved1"); }
void DBusEventSink::OnActiveLoginSuccess() { Emit("OnActiveLoginSuccess"); }
void DBusEventSink::OnMessageTypeChanged(const BStr& uri, long typeId, const BStr& label, long deleted) { Emit("OnMessageTypeChanged", uri, typeId, label, deleted); }
void DBusEventSink::Reserved2() { Emit("Reserved2"); }
// The number leads here, while OnChatRoomOpened puts it after the text; the order passed to Emit
// is the order MakeEventSignal gets.
void DBusEventSink::OnReceiveMsg(long type, const BStr& body, const BStr& sender) { Emit("OnReceiveMsg", type, body, sender); }
void DBusEventSink::OnReceivePresence(long type, const BStr& show) { Emit("OnReceivePresence", type, show); }
void DBusEventSink::OnSessionCreate(long kind, const BStr& room) { Emit("OnSessionCreate", kind, room); }
void DBusEventSink::OnSessionDismiss(const BStr& room) { Emit("OnSessionDismiss", room); }
void DBusEventSink::OnMucQuit(const BStr& room, const BStr& user) { Emit("OnMucQuit", room, user); }
void DBusEventSink::OnMucKick(const BStr& room, const BStr& user) { Emit("OnMucKick", room, user); }
void DBusEventSink::OnOutCalling(const BStr& text, const BStr& number) { Emit("OnOutCalling", text, number); }
void DBusEventSink::OnInComing(const BStr& text, const BStr& other) { Emit("OnInComing", text, other); }
void DBusEventSink::CallBackReserved1(const BStr& text, const BStr& other) { Emit("CallBackReserved1", text, other); }
// The interface wants a long from this event and from several audio ones. A signal brings no
// reply, so the 0 is fixed and says nothing about delivery.
long DBusEventSink::OnAssistencesvrDiscon() {
    Emit("OnAssistencesvrDiscon");
    return 0;
}
void DBusEventSink::OnAssistenceResult(const BStr& text) { Emit("OnAssistenceResult", text); }
void DBusEventSink::OnAssistenceConnect(const BStr& text) { Emit("OnAssistenceConnect", text); }
long DBusEventSink::OnAssistencecltDiscon() {
    Emit("OnAssistencecltDiscon");
    return 0;
}
void DBusEventSink::OnAudioRegisterSuccess(const BStr& text, const BStr& other) { Emit("OnAudioRegisterSuccess", text, other); }
void DBusEventSink::OnAudioRegisterFailure(const BStr& text, const BStr& other) { Emit("OnAudioRegisterFailure", text, other); }
long DBusEventSink::OnAudioCallOutSuccess() {
    Emit("OnAudioCallOutSuccess");
    return 0;
}
long DBusEventSink::OnAudioCallOutSuccTalk() {
    Emit("OnAudioCallOutSuccTalk");
    return 0;
}
long DBusEventSink::OnAudioCallOutFailure() {
    Emit("OnAudioCallOutFailure");
    return 0;
}
long DBusEventSink::OnAudioHoldSuccess() {
    Emit("OnAudioHoldSuccess");
    return 0;
}
long DBusEventSink::CallBackReserved2() {
    Emit("CallBackReserved2");
    return 0;
}
long DBusEventSink::OnAudioGetHoldSuccess() {
    Emit("OnAudioGetHoldSuccess");
    return 0;
}
long DBusEventSink::CallBackReserved3() {
    Emit("CallBackReserved3");
    return 0;
}
long DBusEventSink::OnAudioAnswerSuccess() {
    Emit("OnAudioAnswerSuccess");
    return 0;
}
long DBusEventSink::CallBackReserved4() {
    Emit("CallBackReserved4");
    return 0;
}
void DBusEventSink::OnTransfer(const BStr& text) { Emit("OnTransfer", text); }
void DBusEventSink::OnAudioHangUp(const BStr& text, const BStr& other) { Emit("OnAudioHangUp", text, other); }
// The four file events share one argument order: text, sender, receiver. All three have one type,
// so the compiler would not notice a swap.
void DBusEventSink::OnFileSendSuccess(const BStr& text, const BStr& sender, const BStr& receiver) { Emit("OnFileSendSuccess", text, sender, receiver); }
void DBusEventSink::OnFileSendFailure(const BStr& text, const BStr& sender, const BStr& receiver) { Emit("OnFileSendFailure", text, sender, receiver); }
void DBusEventSink::OnFileRecvSuccess(const BStr& text, const BStr& sender, const BStr& receiver) { Emit("OnFileRecvSuccess", text, sender, receiver); }
void DBusEventSink::OnFileRecvFailure(const BStr& text, const BStr& sender, const BStr& receiver) { Emit("OnFileRecvFailure", text, sender, receiver); }
// In the recording events the text comes last, after caller and called, unlike in the file events.
void DBusEventSink::OnAudioRecordingSuccess(const BStr& caller, const BStr& called, const BStr& text) { Emit("OnAudioRecordingSuccess", caller, called, text); }
void DBusEventSink::OnAudioRecordingFailure(const BStr& caller, const BStr& called, const BStr& text) { Emit("OnAudioRecordingFailure", caller, called, text); }

}  // namespace talvix::automation
