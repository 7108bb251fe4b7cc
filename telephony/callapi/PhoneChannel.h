#pragma once
// The phone API library's command channel to the softphone: starting the
// softphone, the connection, the receiver and keep-alive threads, and the
// state that the exported getters report.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include <sys/types.h>

#include "FrameAssembler.h"
#include "XtlSocket.h"

namespace callapi {

/// The host's event callback: event code and text (valid during the call).
using CallEventCallback = void (*)(int code, const char* text);

/// The one channel of the library, made when the library is loaded and ended
/// when it is unloaded.
class PhoneChannel {
public:
    static constexpr uint16_t kServerPort = 8889;
    /// How long the connect is retried while a new softphone starts.
    static constexpr int kConnectWindowMs = 10000;

    static PhoneChannel& Get();

    PhoneChannel();
    ~PhoneChannel();
    PhoneChannel(const PhoneChannel&) = delete;
    PhoneChannel& operator=(const PhoneChannel&) = delete;

    /// Ends every softphone of this user, starts the one beside this library
    /// and connects to it.
    void startPhone();
    /// Connects to 127.0.0.1:8889 (retrying while the softphone we started
    /// comes up), checks that the listener is ours and starts both threads.
    /// False when the channel stays down.
    bool ConnectPhoneServer();
    /// Sends "word\argument" as one command frame: the bytes written, or 0
    /// without sending while the channel is down.
    int SendCommand(const char* word, const char* argument);
    /// Sends "Logout\" and closes the channel, once; nothing when it is down.
    void StopPhone();

    /// Hands every whole frame of one received chunk to DispatchPhoneFrame,
    /// joining frames split across reads; stops at the first that answers -1.
    void SplitPhoneFrames(const uint8_t* chunk, int length);
    /// Handles one event or state frame: -1 while the channel is down, else 0.
    int DispatchPhoneFrame(const uint8_t* frame, int length);

    bool IsConnected() const { return m_connected.load(); }
    bool IsAudioReady() const { return m_audioReady.load(); }
    int GetCallState() const { return m_callState.load(); }
    void SetCallback(CallEventCallback callback) { m_callback.store(callback); }
    /// The channel socket's local address (zero port until connected).
    XtlAddress LocalAddress() const;

private:
    void phoneClientReceiver();
    void SendHANDSHAKECommand();
    /// Writes the whole frame under the send lock: the bytes written or -1.
    int SendFrame(const uint8_t* data, size_t length);
    /// Stops the channel, wakes and joins the threads, closes the socket and
    /// reaps the softphone we started.
    void Shutdown();
    void Wake();
    /// Sleeps until `until` unless woken; false once stopping has begun.
    bool PauseUntil(std::chrono::steady_clock::time_point until);

    std::atomic<bool> m_connected{false};
    std::atomic<int> m_stop{0};
    std::atomic<bool> m_stopping{false};  // StopPhone runs once
    std::atomic<bool> m_audioReady{false};
    std::atomic<int> m_callState{0};
    std::atomic<CallEventCallback> m_callback{nullptr};

    std::atomic<int> m_socket{-1};
    XtlAddress m_server{};
    XtlAddress m_local{};
    mutable std::mutex m_addressLock;  // m_local

    int m_wake = -1;             // eventfd that ends the threads' waits
    std::mutex m_sendLock;       // one frame at a time on the stream
    std::mutex m_callbackLock;   // held while the host's callback runs
    std::mutex m_lifeLock;       // start and stop
    std::thread m_receiver;
    std::thread m_keepAlive;
    FrameAssembler m_assembler;  // receiver thread only
    pid_t m_child = -1;          // the softphone we started
};

/// One line to standard error, prefixed with the library's name.
void ChannelLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace callapi
