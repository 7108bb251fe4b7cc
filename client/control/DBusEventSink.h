/*
 * Adapts the ITalvixClientEvent interface to D-Bus signals. The overrides funnel into one private
 * template, Emit, which packs name and arguments into an EventSignal for the target set at
 * construction. From there the signal goes to the queue, if one was given, or is written before
 * the event call returns. The sink holds only these two shared pointers, and neither changes after
 * construction.
 */
#pragma once
// A sink of automation events that sends each event as a signal to the one
// connection that advised it.
#include <memory>
#include <string>

#include <gio/gio.h>

#include <TalvixInterfaces.h>

#include "SignalQueue.h"

namespace talvix::automation {

class DBusEventSink : public comlite::ITalvixClientEvent {
public:
    using BStr = comlite::BStr;

    /// With `queue`, the signals are written on the bus thread (in order);
    /// without, on the caller's thread.
    DBusEventSink(GDBusConnection* connection, std::string destination, std::string objectPath,
                  std::shared_ptr<SignalQueue> queue = nullptr);
    // A copy would hold the same target and queue and so address the same peer a second time.
    DBusEventSink(const DBusEventSink&) = delete;
    DBusEventSink& operator=(const DBusEventSink&) = delete;

    void OnClientClosed(long zero) override;
    void OnChatRoomOpened(const BStr& room, long kind) override;
    void OnChatRoomClosed(const BStr& room, long kind) override;
    void Reserved1() override;
    void OnActiveLoginSuccess() override;
    void OnMessageTypeChanged(const BStr& uri, long typeId, const BStr& label, long deleted) override;
    void Reserved2() override;
    void OnReceiveMsg(long type, const BStr& body, const BStr& sender) override;
    void OnReceivePresence(long type, const BStr& show) override;
    void OnSessionCreate(long kind, const BStr& room) override;
    void OnSessionDismiss(const BStr& room) override;
    void OnMucQuit(const BStr& room, const BStr& user) override;
    void OnMucKick(const BStr& room, const BStr& user) override;
    void OnOutCalling(const BStr& text, const BStr& number) override;
    void OnInComing(const BStr& text, const BStr& other) override;
    void CallBackReserved1(const BStr& text, const BStr& other) override;
    long OnAssistencesvrDiscon() override;
    void OnAssistenceResult(const BStr& text) override;
    void OnAssistenceConnect(const BStr& text) override;
    long OnAssistencecltDiscon() override;
    void OnAudioRegisterSuccess(const BStr& text, const BStr& other) override;
    void OnAudioRegisterFailure(const BStr& text, const BStr& other) override;
    long OnAudioCallOutSuccess() override;
    long OnAudioCallOutSuccTalk() override;
    long OnAudioCallOutFailure() override;
    long OnAudioHoldSuccess() override;
    long CallBackReserved2() override;
    long OnAudioGetHoldSuccess() override;
    long CallBackReserved3() override;
    long OnAudioAnswerSuccess() override;
    long CallBackReserved4() override;
    void OnTransfer(const BStr& text) override;
    void OnAudioHangUp(const BStr& text, const BStr& other) override;
    void OnFileSendSuccess(const BStr& text, const BStr& sender, const BStr& receiver) override;
    void OnFileSendFailure(const BStr& text, const BStr& sender, const BStr& receiver) override;
    void OnFileRecvSuccess(const BStr& text, const BStr& sender, const BStr& receiver) override;
    void OnFileRecvFailure(const BStr& text, const BStr& sender, const BStr& receiver) override;
    void OnAudioRecordingSuccess(const BStr& caller, const BStr& called, const BStr& text) override;
    void OnAudioRecordingFailure(const BStr& caller, const BStr& called, const BStr& text) override;

private:
    /// The caller's thread only copies the arguments (numbers and texts);
    /// building and writing the message is left to the bus thread.
    template <class... Args>
    void Emit(const char* name, const Args&... args) {
        // The argument pack takes its types from the call: OnChatRoomOpened(room, 3) arrives here
        // as a name, a BStr and a long. The signal is complete before the queue is looked at, so
        // both ways send the same content.
        EventSignal signal = MakeEventSignal(m_target, name, args...);
        // Pushing moves the signal away, so it must not be read afterwards. The other branch needs
        // the full name: inside the class, plain Emit finds the member template, which hides the
        // namespace function.
        if (m_queue) m_queue->Push(std::move(signal));
        else talvix::automation::Emit(signal);
    }

    // Handed to MakeEventSignal with each event. Shared ownership lets the target outlast the sink
    // while another owner is left, and const keeps its users from changing the address.
    std::shared_ptr<const SignalTarget> m_target;
    std::shared_ptr<SignalQueue> m_queue;
};

}  // namespace talvix::automation
