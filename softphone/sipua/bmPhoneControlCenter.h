#pragma once
/// The softphone's call controller: call operations, call registers and
/// event/state reporting.

#include "PhoneCodes.h"
#include "PhoneEventHandler.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class MixerVolume;
class PhoneProcess;

/// Event callback: (code, text or null). State callback: (state).
using PhoneEventCallback = std::function<void(int code, const char* text)>;
using PhoneStateCallback = std::function<void(int state)>;

/// The single call controller. Commands run its operations on the command
/// thread; the SIP stack's callbacks update the same registers from the
/// stack's thread. Refusals that a desktop would show in a message box are
/// logged with the same texts; the operation then answers -1 and sends nothing.
class bmPhoneControlCenter : public PhoneEventHandler {
public:
    static bmPhoneControlCenter& Instance();
    ~bmPhoneControlCenter() override;

    bool OnPhoneEvent(const wxPhoneCallEvent& event) override;

    /// 1 when already initialised; else marks initialised and answers 0.
    virtual int Init();
    /// Runs Login on a start-up thread of its own.
    virtual void Start();
    virtual int Login();
    virtual int ReLogin();
    virtual bool IsLogin() { return false; }
    virtual int Unregister();
    /// Uninitialised again; the SIP stack is destroyed.
    void Shutdown();
    bool IsInitialised() const { return m_initialised; }

    /// A call to `number` through the registrar, or to the host `peer` directly.
    int MakeCall(const std::string& number, const char* peer);
    int MakeCallMeeting(const std::string& number);
    int ReCall();
    int TakeCall();
    int TransferCall(const std::string& target);
    int HoldCall(bool hold);
    int ClearCall();
    int SendDTMF(char digit);
    /// The call state value while initialised, -1 otherwise.
    int GetCallState() const;
    int SetLocalAudio(bool on);
    int SetRemoteAudio(bool on);
    void SetRegistrarUsername(const std::string& user);
    void SetRegistrarPassword(const std::string& password);

    MixerVolume& Mixer() { return *m_mixer; }

    void SetEventCallback(PhoneEventCallback cb);
    void SetStateCallback(PhoneStateCallback cb);
    /// Calls the event callback directly (events 20, 24, 25 go this way).
    void SendEvent(int code, const char* text);
    void SendState(int state);

    /// Called on the command thread once the stack has placed a call, before
    /// the command returns. Tests use it to let the stack's own reports of
    /// the call go first.
    void SetCallPlacedHook(std::function<void(int callId)> hook);

    /// Back to the start values (a new stack session in tests).
    void ResetRegisters();

    // Call registers: single words, shared with the stack's thread.
    std::atomic<int> m_currentCall{-1};
    std::atomic<int> m_heldCall{-1};
    std::atomic<int> m_dtmfCall{-1};
    std::atomic<int> m_accountId{-1};
    std::atomic<int> m_busyMarker{-1};
    std::atomic<int> m_callState{0};
    std::atomic<int> m_heldIndicator{0};
    std::atomic<int> m_videoIndicator{0};
    std::atomic<bool> m_initialised{false};

    std::string GetLastNumber() const;
    void SetLastNumber(const std::string& number);
    std::string GetHeldNumber() const;
    void SetHeldNumber(const std::string& number);

    /// Registrar host and port as loaded by Login.
    std::string GetRegistrarHost() const;
    std::string GetRegistrarPort() const;

private:
    bmPhoneControlCenter();

    /// Steps shared by MakeCall and MakeCallMeeting.
    int PlaceCall(const std::string& number, const char* peer);
    void CallPlaced(int callId);
    /// Restores the saved microphone and speaker levels on the sound device.
    void RestoreLevels();
    /// Waits up to 3 s, in steps of 100 ms, until `done` holds.
    static bool WaitFor(const std::function<bool()>& done);

    mutable std::mutex m_textLock;
    std::string m_lastNumber;
    std::string m_heldNumber;
    std::string m_registrarHost;
    std::string m_registrarPort;
    std::string m_userName;
    std::string m_password;

    std::atomic<float> m_micLevel{1.0f};
    std::atomic<float> m_speakerLevel{1.0f};

    mutable std::mutex m_callbackLock;
    PhoneEventCallback m_eventCallback;
    PhoneStateCallback m_stateCallback;
    std::function<void(int)> m_callPlacedHook;

    std::unique_ptr<PhoneProcess> m_process;
    std::unique_ptr<MixerVolume> m_mixer;
    std::thread m_startup;
};

/// Builds a phone event and hands it synchronously to the control centre;
/// a null text posts nothing.
void PostPhoneEvent(int code, const char* text);
/// Stores the call state value and reports it through the state callback.
void SetCallState(int state);
