// Phone control centre: call operations, registers, event mapping and state reporting.
#include "bmPhoneControlCenter.h"

#include "AgentLog.h"
#include "IAXSoundPlayer.h"
#include "MixerVolume.h"
#include "PhoneProcess.h"
#include "SipText.h"
#include "SipUserAgent.h"
#include "SoftphoneSettings.h"
#include "UaLog.h"
#include "VideoSignalling.h"
#include "wxPhoneCallEvent.h"

#include <chrono>
#include <cstdio>

using sipua::SipUserAgent;
using sipua::UaLog;

namespace {

// Keeps the phone's call registers and turns the client's requests into user agent operations.
// Placing a call fills the current-call register; holding moves it to the held one and retrieving
// moves it back. Register changes that must not interleave with the stack's callbacks run inside
// RunInCallOrder. Events go from PostPhoneEvent through OnPhoneEvent, which merges and filters
// codes, to the client's event callback; states go from SetCallState to its state callback.
SipUserAgent& UA()
{
    return SipUserAgent::Instance();
}

void Refuse(const std::string& text, const std::string& caption)
{
    sipagent::LogRefusal(text, caption);
}

} // namespace

bmPhoneControlCenter& bmPhoneControlCenter::Instance()
{
    static bmPhoneControlCenter centre;
    return centre;
}

bmPhoneControlCenter::bmPhoneControlCenter() : m_mixer(std::make_unique<MixerVolume>(100))
{
    // The user agent must outlive the centre, whose destructor shuts it down.
    UA();
}

bmPhoneControlCenter::~bmPhoneControlCenter()
{
    Shutdown();
    // Destroying a thread that is still joinable would terminate the process.
    if (m_startup.joinable())
        m_startup.join();
}

// ---------------------------------------------------------------- life cycle

int bmPhoneControlCenter::Init()
{
    // The exchange lets one caller through even when two arrive together: the first gets 0, a
    // later one 1 until Shutdown clears the flag.
    if (m_initialised.exchange(true))
        return 1;
    if (!m_process)
        m_process = std::make_unique<PhoneProcess>();
    return 0;
}

void bmPhoneControlCenter::Start()
{
    // A previous login is waited for, because assigning over a joinable thread terminates the
    // process.
    if (m_startup.joinable())
        m_startup.join();
    m_startup = std::thread([this] { Login(); });
}

void bmPhoneControlCenter::Shutdown()
{
    // Makes a repeated shutdown harmless, such as an explicit one followed by the destructor's.
    if (!m_initialised.exchange(false))
        return;
    UA().app_destroy();
}

// Registers with the stored settings, or only repeats the success events when an account is
// already registered. A 0 from initializePjSip means the agent started; whether the registrar
// accepted the account comes later as an event.
int bmPhoneControlCenter::Login()
{
    if (m_accountId == -1) {
        ProfileConfig config = OpenConfig("/SIP");
        const std::string user = config.GetString("RegistrarUsername");
        const std::string password = config.GetProtectedString("RegistrarPassword");
        const std::string host = config.GetString("RegistrarHostName");
        const std::string port = config.GetString("RegistrarHostPort");
        {
            // The lock covers the copying only. Holding it through initializePjSip would block
            // every reader of the numbers and the registrar for as long as the start takes.
            std::lock_guard<std::mutex> guard(m_textLock);
            m_userName = user;
            m_password = password;
            m_registrarHost = host;
            m_registrarPort = port;
        }
        return UA().initializePjSip(host, port, user, password);
    }
    // The same 500 ms that a real registration result waits before it is reported.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    PostPhoneEvent(Sipagent_Reg_STATUS, "注册成功");
    PostPhoneEvent(Sipagent_Reg_SUCCESS, "注册成功");
    return 0;
}

int bmPhoneControlCenter::ReLogin()
{
    UA().ShutdownSipStack();
    // Without this Login would take the short path and only repeat the success events instead of
    // registering.
    m_accountId = -1;
    return Login();
}

int bmPhoneControlCenter::Unregister()
{
    sipagent::WriteLog("<bm-PhoneControlCenter> MELVOR 注销！！\n");
    // GetCallState answers -1 before Init, so leaving is refused then as well, not only during a
    // call.
    if (GetCallState() != 0) {
        Refuse("非空闲状态下不能离开", "sipagent");
        return -1;
    }
    UA().ShutdownSipStack();
    SendEvent(Sipagent_Reg_LEAVE, "账号离开...");
    m_accountId = -1;
    return 1;
}

// ---------------------------------------------------------------- calls

int bmPhoneControlCenter::MakeCall(const std::string& number, const char* peer)
{
    return PlaceCall(number, peer);
}

int bmPhoneControlCenter::MakeCallMeeting(const std::string& number)
{
    sipagent::WriteLog("<bm-PhoneControlCenter> MakeCallMeeting " + number + "\n");
    return PlaceCall(number, nullptr);
}

// Calls a number through the registrar or, with `peer` set, a host directly. The direct way needs
// no account, and `number` then serves only as the text shown and remembered. Answers 0 once the
// call is under way and -1 when it was refused or could not be placed.
int bmPhoneControlCenter::PlaceCall(const std::string& number, const char* peer)
{
    if (!m_initialised) {
        Refuse("你离开了吗? 1", "sipagent");
        return -1;
    }
    if (!peer && m_accountId == -1) {
        Refuse("你离开了吗? 2", "TALCall");
        return -1;
    }
    // One current call at a time. A held call does not block a new one, since HoldCall empties
    // this register.
    if (m_currentCall != -1)
        return -1;

    const std::string host = GetRegistrarHost();
    const std::string port = GetRegistrarPort();
    std::string uri;
    if (peer) {
        // The peer is a host of the client's choosing: only a host goes in.
        if (sipua::IsValidSipHost(peer))
            uri = std::string("sip:") + peer + ":" + (port.empty() ? "5060" : port);
    } else {
        uri = sipua::MakeSipUri(number, host, port);
    }
    std::fprintf(stderr, "%s\n", uri.c_str());
    if (uri.empty())
        return -1;

    // Both start as failures, so the checks below hold even if the work is never run.
    int callId = -1;
    int status = -1;
    // One step on the stack's thread: the call's answer or end can only be
    // reported after its "calling", and the ring-back cannot start after an
    // answer has already stopped it.
    UA().RunInCallOrder([&] {
        status = UA().MakeCall(uri, &callId);
        if (!peer)
            UA().StartRingTone();
        RestoreLevels();
        if (status != 0 || callId < 0)
            return;
        // The registers are set before the event is posted, so a client that asks from its
        // callback already sees the new call.
        m_currentCall = callId;
        SetLastNumber(number);
        // Written directly: the client hears of this through the event, not through the state
        // callback.
        m_callState = CALLSTATE_CALLING;
        const std::string text = "正在呼叫 " + number;
        PostPhoneEvent(Sipagent_Call_CALLING, text.c_str());
    });
    // Outside the ordered step, so the hook does not hold up the stack's thread; a failed call's
    // -1 is filtered out there.
    CallPlaced(callId);
    return status != 0 || callId < 0 ? -1 : 0;
}

int bmPhoneControlCenter::ReCall()
{
    if (!m_initialised) {
        Refuse("你离开了吗? 6", "sipagent");
        return -1;
    }
    if (m_accountId == -1) {
        Refuse("你离开了吗? 7", "TALCall");
        return -1;
    }
    // A second call would take the current call's register, and the first
    // call could no longer be ended from the client.
    if (m_currentCall != -1)
        return -1;
    // The last number may also come from a retrieved call, because HoldCall stores the held number
    // here.
    const std::string number = GetLastNumber();
    if (number.empty())
        return -1;
    const std::string uri = sipua::MakeSipUri(number, GetRegistrarHost(), GetRegistrarPort());
    if (uri.empty())
        return -1;
    int callId = -1;
    bool placed = false;
    UA().RunInCallOrder([&] {
        placed = UA().MakeCall(uri, &callId) == 0 && callId >= 0;
        if (!placed)
            return;
        m_currentCall = callId;
        m_callState = CALLSTATE_CALLING;
        const std::string text = "正在呼叫 " + number;
        PostPhoneEvent(Sipagent_Call_CALLING, text.c_str());
    });
    CallPlaced(callId);
    return placed ? 0 : -1;
}

int bmPhoneControlCenter::TakeCall()
{
    if (!m_initialised || m_callState == CALLSTATE_TALKING)
        return -1;
    // The result is not looked at: 0 from TakeCall means the answer was requested, not that the
    // call is up.
    UA().AnswerCall(m_currentCall, 200);
    RestoreLevels();
    return 0;
}

// Hands the current call to `target`. 0 also covers a transfer that was refused or never tried; -1
// says that the current call changed while this ran.
int bmPhoneControlCenter::TransferCall(const std::string& target)
{
    if (!m_initialised || (m_heldIndicator == 0 && m_callState != CALLSTATE_TALKING))
        return 0;
    // Kept in a local because the stack's callbacks can change the register meanwhile; the
    // comparison at the end detects just that.
    const int call = m_currentCall;
    if (call == -1) {
        UaLog(3, "No current call");
        return 0;
    }
    sipua::CallInfo info;
    UA().GetCallInfo(call, &info);
    std::printf("Transfering current call [%d] %.*s\n", call, static_cast<int>(info.remoteInfo.size()),
                info.remoteInfo.c_str());
    std::fflush(stdout);
    const std::string uri = sipua::MakeSipUri(target, GetRegistrarHost());
    if (uri.empty() || UA().TransferCall(call, uri) != 0)
        UaLog(3, "Call %d: transfer to %s refused", call, target.c_str());
    if (m_currentCall != call) {
        std::printf("Call has been disconnected\n");
        std::fflush(stdout);
        return -1;
    }
    return 0;
}

// Polls for about 3 s: 30 checks 100 ms apart, then a last one after the final pause. HoldCall
// uses it outside RunInCallOrder, since the awaited changes come from callbacks on the stack's
// thread, which must stay free to run.
bool bmPhoneControlCenter::WaitFor(const std::function<bool()>& done)
{
    for (int step = 0; step < 30; ++step) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

// Holds the current call or retrieves the held one. Retrieving while another call is talking hangs
// that one up first. Holding without a current call changes nothing and still answers 0.
int bmPhoneControlCenter::HoldCall(bool hold)
{
    if (!m_initialised)
        return -1;
    // Nothing on hold: nothing to retrieve. Going on would report a call
    // talking that does not exist, and the phone would stay busy for ever.
    if (!hold && m_heldCall == -1)
        return -1;
    if (!hold) {
        int hungUp = -1;
        // Remembered to tell, after the wait, whether the held call has already been taken up.
        const int heldBefore = m_heldCall;
        if (m_callState == CALLSTATE_TALKING) {
            if (m_accountId == -1) {
                Refuse("你离开了吗? 4", "TALCall");
                return -1;
            }
            hungUp = m_currentCall;
            if (hungUp != -1)
                UA().HangupCall(hungUp);
        }
        if (hungUp != -1) {
            // The end of the call just hung up resumes the held call by itself
            // (event 22, state 4): wait for that end rather than for idle, and
            // leave the resumed call alone.
            WaitFor([&] { return m_currentCall != hungUp; });
            // The held register was emptied during the wait, so the call is resumed; a second
            // retrieval would report it twice.
            if (heldBefore != -1 && m_heldCall == -1)
                return 0;
        } else if (m_callState != CALLSTATE_IDLE && m_callState != CALLSTATE_HELD) {
            // Some other state, such as calling, gets up to 3 s to end; after that the retrieval
            // goes ahead whatever the state is.
            WaitFor([&] { return m_callState == CALLSTATE_IDLE; });
        }
    }
    if (m_accountId == -1) {
        Refuse("你离开了吗? 5", "TALCall");
        return -1;
    }
    // In turn with the stack's callbacks, so that the end of the call
    // cannot fall between the change of the registers and its report.
    UA().RunInCallOrder([&] {
        if (!hold) {
            const std::string heldNumber = GetHeldNumber();
            // Built from the held number, which becomes the last number further down, so a redial
            // reaches the retrieved party.
            const std::string text = "正在与  " + heldNumber + " 通话";
            PostPhoneEvent(Sipagent_Call_TALKING, text.c_str());
            SetCallState(CALLSTATE_TALKING);
            const int held = m_heldCall;
            if (held == -1)
                UaLog(3, "No current call");
            else if (UA().Reinvite(held, true) != 0)
                UaLog(3, "Call %d: unable to release the hold", held);
            m_currentCall = held;
            SetLastNumber(heldNumber);
            m_heldCall = -1;
            m_heldIndicator = 0;
        } else if (m_currentCall != -1) {
            const int call = m_currentCall;
            // HoldCall(false) later shows this number and makes it the last number again.
            const std::string number = GetLastNumber();
            SetHeldNumber(number);
            m_heldCall = call;
            if (UA().SetHold(call) != 0)
                UaLog(3, "Call %d: unable to put the call on hold", call);
            // An empty current register is what lets PlaceCall start a second call beside the held
            // one.
            m_currentCall = -1;
            const std::string text = "保持与  " + number + " 通话";
            PostPhoneEvent(Sipagent_Call_HOLD, text.c_str());
            SetCallState(CALLSTATE_HELD);
            m_heldIndicator = 1;
        }
    });
    return 0;
}

// Hangs up the current call. A call that is only held is refused with a hint to retrieve it first.
// When calls exist but neither register names one, the phone is put back to idle.
int bmPhoneControlCenter::ClearCall()
{
    if (!m_initialised)
        return -1;
    if (UA().CallCount() == 0)
        return 0;
    UA().RunInCallOrder([&] {
        // Copied first, because the register is emptied before the hang-up when another call is on
        // hold.
        const int current = m_currentCall;
        const int held = m_heldCall;
        if (current != -1) {
            if (held != -1) {
                // Reported before the hang-up: the stack ends the call at once,
                // and that end resumes the held call (event 22, state 4).
                const std::string text = "保持与  " + GetHeldNumber() + " 通话";
                PostPhoneEvent(Sipagent_Call_HOLD, text.c_str());
                SetCallState(CALLSTATE_HELD);
                m_currentCall = -1;
            }
            UA().HangupCall(current);
        } else if (held != -1) {
            Refuse("您有呼叫处于保持状态，请取回后再挂机！", "保持的号码:" + GetHeldNumber());
        } else {
            PostPhoneEvent(Sipagent_Call_HANGUP, "挂机 ");
            SetCallState(CALLSTATE_IDLE);
            m_dtmfCall = -1;
            m_currentCall = -1;
        }
    });
    return 0;
}

// Sends to the call in m_dtmfCall, which is kept apart from the current-call register. Once
// initialised it answers 0 even when no digit went out; the reason is only logged.
int bmPhoneControlCenter::SendDTMF(char digit)
{
    if (!m_initialised)
        return -1;
    const int call = m_dtmfCall;
    if (call == -1) {
        UaLog(3, "No current call");
    } else if (!UA().CallHasMedia(call)) {
        UaLog(3, "Media is not established yet!");
    } else if (UA().DialDtmf(call, std::string(1, digit)) != 0) {
        UaLog(3, "Unable to send DTMF");
    } else {
        std::printf("DTMF digits enqueued for transmission\n");
        std::fflush(stdout);
    }
    return 0;
}

int bmPhoneControlCenter::GetCallState() const
{
    // -1 keeps "not initialised" apart from idle, which is 0.
    return m_initialised ? m_callState.load() : -1;
}

void bmPhoneControlCenter::RestoreLevels()
{
    UA().AdjustSoundLevels(m_micLevel, m_speakerLevel);
}

// Mutes by setting the level to 0 and leaves m_speakerLevel alone, so switching on again restores
// the earlier loudness.
int bmPhoneControlCenter::SetLocalAudio(bool on)
{
    // What the speaker plays: the signal sent to the sound device.
    const bool done = UA().Bridge().AdjustTxLevel(0, on ? m_speakerLevel.load() : 0.0f);
    const std::string volume = std::to_string(m_mixer->GetVolume(MixerVolume::kSpeakers));
    // Equal means the sound is on now: switching on worked (true, true), or switching off failed
    // (false, false). The other two cases leave it off, so the event tells the real state and not
    // the wish.
    if (done == on)
        PostPhoneEvent(Sipagent_LocalAudio_ON, volume.c_str());
    else
        PostPhoneEvent(Sipagent_LocalAudio_OFF, "0");
    return done ? 0 : -1;
}

int bmPhoneControlCenter::SetRemoteAudio(bool on)
{
    // What the microphone sends: the signal taken from the sound device.
    const bool done = UA().Bridge().AdjustRxLevel(0, on ? m_micLevel.load() : 0.0f);
    const std::string volume = std::to_string(m_mixer->GetVolume(MixerVolume::kMicrophone));
    // The same rule as for the speaker: a failed mute is reported as still on.
    if (done == on)
        PostPhoneEvent(Sipagent_RemoteAudio_ON, volume.c_str());
    else
        PostPhoneEvent(Sipagent_RemoteAudio_OFF, "0");
    return done ? 0 : -1;
}

void bmPhoneControlCenter::SetRegistrarUsername(const std::string& user)
{
    OpenConfig("/SIP").SetString("RegistrarUsername", user);
}

void bmPhoneControlCenter::SetRegistrarPassword(const std::string& password)
{
    // Must be stored in the protected form, since Login reads it back with GetProtectedString.
    OpenConfig("/SIP").SetProtectedString("RegistrarPassword", password);
}

// ---------------------------------------------------------------- callbacks

void bmPhoneControlCenter::SetEventCallback(PhoneEventCallback cb)
{
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_eventCallback = std::move(cb);
}

void bmPhoneControlCenter::SetStateCallback(PhoneStateCallback cb)
{
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_stateCallback = std::move(cb);
}

void bmPhoneControlCenter::SetCallPlacedHook(std::function<void(int callId)> hook)
{
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_callPlacedHook = std::move(hook);
}

void bmPhoneControlCenter::CallPlaced(int callId)
{
    std::function<void(int)> hook;
    {
        std::lock_guard<std::mutex> guard(m_callbackLock);
        // Copied under the lock and called after it is released, so the hook may itself set
        // callbacks without a deadlock. SendEvent and SendState do the same.
        hook = m_callPlacedHook;
    }
    if (hook && callId >= 0)
        hook(callId);
}

void bmPhoneControlCenter::SendEvent(int code, const char* text)
{
    PhoneEventCallback cb;
    {
        std::lock_guard<std::mutex> guard(m_callbackLock);
        cb = m_eventCallback;
    }
    if (cb)
        cb(code, text);
}

void bmPhoneControlCenter::SendState(int state)
{
    PhoneStateCallback cb;
    {
        std::lock_guard<std::mutex> guard(m_callbackLock);
        cb = m_stateCallback;
    }
    if (cb)
        cb(state);
}

// ---------------------------------------------------------------- registers

void bmPhoneControlCenter::ResetRegisters()
{
    m_currentCall = -1;
    m_heldCall = -1;
    m_dtmfCall = -1;
    // -1 makes the next Login register afresh.
    m_accountId = -1;
    m_busyMarker = -1;
    // Set without SetCallState, so a reset does not reach the client's state callback.
    m_callState = 0;
    m_heldIndicator = 0;
    m_videoIndicator = 0;
    m_micLevel = 1.0f;
    m_speakerLevel = 1.0f;
    std::lock_guard<std::mutex> guard(m_textLock);
    m_lastNumber.clear();
    m_heldNumber.clear();
    m_registrarHost.clear();
    m_registrarPort.clear();
    m_userName.clear();
    m_password.clear();
}

std::string bmPhoneControlCenter::GetLastNumber() const
{
    // The getters return copies made under the lock, because another thread may replace the text
    // at any time.
    std::lock_guard<std::mutex> guard(m_textLock);
    return m_lastNumber;
}

void bmPhoneControlCenter::SetLastNumber(const std::string& number)
{
    std::lock_guard<std::mutex> guard(m_textLock);
    m_lastNumber = number;
}

std::string bmPhoneControlCenter::GetHeldNumber() const
{
    std::lock_guard<std::mutex> guard(m_textLock);
    return m_heldNumber;
}

void bmPhoneControlCenter::SetHeldNumber(const std::string& number)
{
    std::lock_guard<std::mutex> guard(m_textLock);
    m_heldNumber = number;
}

std::string bmPhoneControlCenter::GetRegistrarHost() const
{
    std::lock_guard<std::mutex> guard(m_textLock);
    return m_registrarHost;
}

std::string bmPhoneControlCenter::GetRegistrarPort() const
{
    std::lock_guard<std::mutex> guard(m_textLock);
    return m_registrarPort;
}

// ---------------------------------------------------------------- events

bool bmPhoneControlCenter::OnPhoneEvent(const wxPhoneCallEvent& event)
{
    const int media = GetCallMediaType();
    const auto& posted = event.GetText();
    std::string text;
    // During video calls (media types 1 and 3) the text stays empty, so most events reach the
    // client with their code alone.
    if (media != 1 && media != 3 && posted)
        text = *posted;
    const int code = event.GetCode();
    switch (code) {
    case 0:
    case 3:
        // Some codes are merged for the client: 3 arrives as 0, 5 as 13 and 6 as 14.
        SendEvent(0, text.c_str());
        return true;
    case 1: case 2: case 4: case 7: case 8: case 15: case 21: case 22: case 23: case 27:
        SendEvent(code, text.c_str());
        return true;
    case 5:
    case 13:
        SendEvent(13, text.c_str());
        return true;
    case 6:
    case 14:
        SendEvent(14, text.c_str());
        return true;
    case 11:
        SendEvent(11, nullptr);
        return true;
    case 12:
        // Sent only with a text, which also means never during a video call.
        if (!text.empty())
            SendEvent(12, text.c_str());
        return true;
    case 26:
        std::fputs("wxPhoneCallEvent::Sipagent_Init_SUCCESS\n", stderr);
        SendEvent(26, nullptr);
        return true;
    case 28: case 29: case 30: case 31:
        // Uses the posted text itself, so these four keep it even during video calls.
        SendEvent(code, posted ? posted->c_str() : "");
        return true;
    // Consumed here: the client does not see them, nor does the base handler.
    case 16:
    case 17:
        return true;
    default:
        return PhoneEventHandler::OnPhoneEvent(event);
    }
}

// Delivers at once and on the caller's thread: the client's callback has returned before this
// does. From inside RunInCallOrder that is the stack's thread, so a slow callback delays the
// stack. A null text drops the event, while an empty one is still delivered.
void PostPhoneEvent(int code, const char* text)
{
    if (!text)
        return;
    wxPhoneCallEvent event(code, std::string(text));
    bmPhoneControlCenter::Instance().OnPhoneEvent(event);
}

void SetCallState(int state)
{
    auto& centre = bmPhoneControlCenter::Instance();
    // Stored before the callback, so a client that asks for the state from inside it gets the new
    // one.
    centre.m_callState = state;
    centre.SendState(state);
}
