#pragma once
/// The softphone's call controller: call registers and event/state reporting.

#include "PhoneCodes.h"
#include "PhoneEventHandler.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

/// Event callback: (code, text or null). State callback: (state).
using PhoneEventCallback = std::function<void(int code, const char* text)>;
using PhoneStateCallback = std::function<void(int state)>;

/// The single call controller. This build holds its registers, the event
/// mapping and the two callbacks; the call operations come with the
/// command server.
class bmPhoneControlCenter : public PhoneEventHandler {
public:
    static bmPhoneControlCenter& Instance();

    bool OnPhoneEvent(const wxPhoneCallEvent& event) override;

    void SetEventCallback(PhoneEventCallback cb);
    void SetStateCallback(PhoneStateCallback cb);
    /// Calls the event callback directly (events 20, 24, 25 go this way).
    void SendEvent(int code, const char* text);
    void SendState(int state);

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

private:
    bmPhoneControlCenter() = default;

    mutable std::mutex m_textLock;
    std::string m_lastNumber;
    std::string m_heldNumber;

    mutable std::mutex m_callbackLock;
    PhoneEventCallback m_eventCallback;
    PhoneStateCallback m_stateCallback;
};

/// Builds a phone event and hands it synchronously to the control centre;
/// a null text posts nothing.
void PostPhoneEvent(int code, const char* text);
/// Stores the call state value and reports it through the state callback.
void SetCallState(int state);
