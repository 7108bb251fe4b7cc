#include "DBusEventSink.h"

#include "AutomationInterfaceXml.h"
#include "GVariantArgs.h"

namespace talvix::automation {

namespace {

/// One signal on its way to the bus thread.
struct PendingSignal {
    GDBusConnection* connection;
    std::string destination;
    std::string objectPath;
    const char* name;  // a literal
    GVariant* arguments;
};

gboolean EmitPending(gpointer data) {
    auto* signal = static_cast<PendingSignal*>(data);
    g_dbus_connection_emit_signal(signal->connection, signal->destination.c_str(), signal->objectPath.c_str(),
                                  kEventInterface, signal->name, signal->arguments, nullptr);
    return G_SOURCE_REMOVE;
}

void FreePending(gpointer data) {
    auto* signal = static_cast<PendingSignal*>(data);
    g_object_unref(signal->connection);
    if (signal->arguments) g_variant_unref(signal->arguments);
    delete signal;
}

}  // namespace

DBusEventSink::DBusEventSink(GDBusConnection* connection, std::string destination, std::string objectPath,
                             GMainContext* emitter)
    : m_connection(G_DBUS_CONNECTION(g_object_ref(connection))),
      m_destination(std::move(destination)),
      m_objectPath(std::move(objectPath)),
      m_emitter(emitter ? g_main_context_ref(emitter) : nullptr) {}

DBusEventSink::~DBusEventSink() {
    if (m_emitter) g_main_context_unref(m_emitter);
    g_object_unref(m_connection);
}

void DBusEventSink::Emit(const char* name, GVariant* arguments) {
    // Unicast: only the advising connection receives the event.
    if (!m_emitter) {
        g_dbus_connection_emit_signal(m_connection, m_destination.c_str(), m_objectPath.c_str(), kEventInterface,
                                      name, arguments, nullptr);
        return;
    }
    // Writing the message is left to the bus thread, so that the GUI thread
    // pays only for the arguments; signals keep their order there.
    auto* signal = new PendingSignal{G_DBUS_CONNECTION(g_object_ref(m_connection)), m_destination, m_objectPath, name,
                                     arguments ? g_variant_ref_sink(arguments) : nullptr};
    g_main_context_invoke_full(m_emitter, G_PRIORITY_DEFAULT, &EmitPending, signal, &FreePending);
}

void DBusEventSink::OnClientClosed(long zero) { Emit("OnClientClosed", g_variant_new("(i)", static_cast<gint32>(zero))); }
void DBusEventSink::OnChatRoomOpened(const BStr& room, long kind) { Emit("OnChatRoomOpened", g_variant_new("(@(bs)i)", TextValue(room), static_cast<gint32>(kind))); }
void DBusEventSink::OnChatRoomClosed(const BStr& room, long kind) { Emit("OnChatRoomClosed", g_variant_new("(@(bs)i)", TextValue(room), static_cast<gint32>(kind))); }
void DBusEventSink::Reserved1() { Emit("Reserved1", nullptr); }
void DBusEventSink::OnActiveLoginSuccess() { Emit("OnActiveLoginSuccess", nullptr); }
void DBusEventSink::OnMessageTypeChanged(const BStr& uri, long typeId, const BStr& label, long deleted) { Emit("OnMessageTypeChanged", g_variant_new("(@(bs)i@(bs)i)", TextValue(uri), static_cast<gint32>(typeId), TextValue(label), static_cast<gint32>(deleted))); }
void DBusEventSink::Reserved2() { Emit("Reserved2", nullptr); }
void DBusEventSink::OnReceiveMsg(long type, const BStr& body, const BStr& sender) { Emit("OnReceiveMsg", g_variant_new("(i@(bs)@(bs))", static_cast<gint32>(type), TextValue(body), TextValue(sender))); }
void DBusEventSink::OnReceivePresence(long type, const BStr& show) { Emit("OnReceivePresence", g_variant_new("(i@(bs))", static_cast<gint32>(type), TextValue(show))); }
void DBusEventSink::OnSessionCreate(long kind, const BStr& room) { Emit("OnSessionCreate", g_variant_new("(i@(bs))", static_cast<gint32>(kind), TextValue(room))); }
void DBusEventSink::OnSessionDismiss(const BStr& room) { Emit("OnSessionDismiss", g_variant_new("(@(bs))", TextValue(room))); }
void DBusEventSink::OnMucQuit(const BStr& room, const BStr& user) { Emit("OnMucQuit", g_variant_new("(@(bs)@(bs))", TextValue(room), TextValue(user))); }
void DBusEventSink::OnMucKick(const BStr& room, const BStr& user) { Emit("OnMucKick", g_variant_new("(@(bs)@(bs))", TextValue(room), TextValue(user))); }
void DBusEventSink::OnOutCalling(const BStr& text, const BStr& number) { Emit("OnOutCalling", g_variant_new("(@(bs)@(bs))", TextValue(text), TextValue(number))); }
void DBusEventSink::OnInComing(const BStr& text, const BStr& other) { Emit("OnInComing", g_variant_new("(@(bs)@(bs))", TextValue(text), TextValue(other))); }
void DBusEventSink::CallBackReserved1(const BStr& text, const BStr& other) { Emit("CallBackReserved1", g_variant_new("(@(bs)@(bs))", TextValue(text), TextValue(other))); }
long DBusEventSink::OnAssistencesvrDiscon() {
    Emit("OnAssistencesvrDiscon", nullptr);
    return 0;
}
void DBusEventSink::OnAssistenceResult(const BStr& text) { Emit("OnAssistenceResult", g_variant_new("(@(bs))", TextValue(text))); }
void DBusEventSink::OnAssistenceConnect(const BStr& text) { Emit("OnAssistenceConnect", g_variant_new("(@(bs))", TextValue(text))); }
long DBusEventSink::OnAssistencecltDiscon() {
    Emit("OnAssistencecltDiscon", nullptr);
    return 0;
}
void DBusEventSink::OnAudioRegisterSuccess(const BStr& text, const BStr& other) { Emit("OnAudioRegisterSuccess", g_variant_new("(@(bs)@(bs))", TextValue(text), TextValue(other))); }
void DBusEventSink::OnAudioRegisterFailure(const BStr& text, const BStr& other) { Emit("OnAudioRegisterFailure", g_variant_new("(@(bs)@(bs))", TextValue(text), TextValue(other))); }
long DBusEventSink::OnAudioCallOutSuccess() {
    Emit("OnAudioCallOutSuccess", nullptr);
    return 0;
}
long DBusEventSink::OnAudioCallOutSuccTalk() {
    Emit("OnAudioCallOutSuccTalk", nullptr);
    return 0;
}
long DBusEventSink::OnAudioCallOutFailure() {
    Emit("OnAudioCallOutFailure", nullptr);
    return 0;
}
long DBusEventSink::OnAudioHoldSuccess() {
    Emit("OnAudioHoldSuccess", nullptr);
    return 0;
}
long DBusEventSink::CallBackReserved2() {
    Emit("CallBackReserved2", nullptr);
    return 0;
}
long DBusEventSink::OnAudioGetHoldSuccess() {
    Emit("OnAudioGetHoldSuccess", nullptr);
    return 0;
}
long DBusEventSink::CallBackReserved3() {
    Emit("CallBackReserved3", nullptr);
    return 0;
}
long DBusEventSink::OnAudioAnswerSuccess() {
    Emit("OnAudioAnswerSuccess", nullptr);
    return 0;
}
long DBusEventSink::CallBackReserved4() {
    Emit("CallBackReserved4", nullptr);
    return 0;
}
void DBusEventSink::OnTransfer(const BStr& text) { Emit("OnTransfer", g_variant_new("(@(bs))", TextValue(text))); }
void DBusEventSink::OnAudioHangUp(const BStr& text, const BStr& other) { Emit("OnAudioHangUp", g_variant_new("(@(bs)@(bs))", TextValue(text), TextValue(other))); }
void DBusEventSink::OnFileSendSuccess(const BStr& text, const BStr& sender, const BStr& receiver) { Emit("OnFileSendSuccess", g_variant_new("(@(bs)@(bs)@(bs))", TextValue(text), TextValue(sender), TextValue(receiver))); }
void DBusEventSink::OnFileSendFailure(const BStr& text, const BStr& sender, const BStr& receiver) { Emit("OnFileSendFailure", g_variant_new("(@(bs)@(bs)@(bs))", TextValue(text), TextValue(sender), TextValue(receiver))); }
void DBusEventSink::OnFileRecvSuccess(const BStr& text, const BStr& sender, const BStr& receiver) { Emit("OnFileRecvSuccess", g_variant_new("(@(bs)@(bs)@(bs))", TextValue(text), TextValue(sender), TextValue(receiver))); }
void DBusEventSink::OnFileRecvFailure(const BStr& text, const BStr& sender, const BStr& receiver) { Emit("OnFileRecvFailure", g_variant_new("(@(bs)@(bs)@(bs))", TextValue(text), TextValue(sender), TextValue(receiver))); }
void DBusEventSink::OnAudioRecordingSuccess(const BStr& caller, const BStr& called, const BStr& text) { Emit("OnAudioRecordingSuccess", g_variant_new("(@(bs)@(bs)@(bs))", TextValue(caller), TextValue(called), TextValue(text))); }
void DBusEventSink::OnAudioRecordingFailure(const BStr& caller, const BStr& called, const BStr& text) { Emit("OnAudioRecordingFailure", g_variant_new("(@(bs)@(bs)@(bs))", TextValue(caller), TextValue(called), TextValue(text))); }

}  // namespace talvix::automation
