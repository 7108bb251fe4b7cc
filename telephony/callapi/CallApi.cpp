// The exported phone API: each request becomes one softphone command.
#include "callapi.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/log.h>

#include "PhoneChannel.h"
#include "PhoneCodes.h"
#include "PhoneIniConfig.h"

using callapi::PhoneChannel;

namespace {

/// What the exports keep between calls.
struct ApiValues {
    std::mutex lock;  // the texts below
    std::string host, port, userName, userNumber;
    // Copies of their own, so that a later setter does not change or free the text a getter has
    // already handed out.
    std::string userNameOut, userNumberOut;  // answered by the getters
    // Set to 1 by MakeCallEx, to 2 by MakeCallExVideo and StartVideo, and back to 0 by ClearCall,
    // HangUp_P2pCall and StopVideo. MakeCall leaves it as it is. GetCallType reads it.
    std::atomic<int> callType{0};
    std::atomic<void*> videoCallback{nullptr};
    char natIp[256] = {};
};

// Made on the first call. AttachPhoneLibrary makes that call before the channel exists, so these
// values are still there while the channel's threads are being ended.
ApiValues& Values()
{
    static ApiValues values;
    return values;
}

// A null from the host becomes an empty string, since building a std::string from a null pointer
// is undefined.
std::string Text(const char* text)
{
    return text ? std::string(text) : std::string();
}

/// Fields joined with "/", as the softphone splits them.
std::string Fields(std::initializer_list<std::string> fields)
{
    std::string joined;
    for (const std::string& field : fields) {
        // The position is tested as well as the text, so that empty leading fields keep their
        // separators: "", "5060" gives "/5060" and not "5060". The receiver can then still tell
        // the fields apart by their place.
        if (!joined.empty() || &field != fields.begin())
            joined += '/';
        joined += field;
    }
    return joined;
}

/// A window handle as a signed decimal number; zero is "0".
std::string Handle(int handle)
{
    return std::to_string(handle);
}

/// A window handle of a video call being placed, where zero means "no window"
/// and travels as an empty field.
std::string OptionalHandle(int handle)
{
    return handle == 0 ? std::string() : std::to_string(handle);
}

// Sends "word\argument". The argument travels as a C string, so it ends at its first zero byte.
int Send(const char* word, const std::string& argument)
{
    return PhoneChannel::Get().SendCommand(word, argument.c_str());
}

int Send(const char* word)
{
    return PhoneChannel::Get().SendCommand(word, nullptr);
}

/// Sends and, when the channel is up, sets the call type marker.
void SendSettingType(const char* word, const std::string* argument, int type)
{
    // The marker changes only if the channel is still up after the send. With the channel down
    // nothing was sent, and GetCallType must not describe a call that was never asked for.
    PhoneChannel& channel = PhoneChannel::Get();
    channel.SendCommand(word, argument ? argument->c_str() : nullptr);
    if (channel.IsConnected())
        Values().callType.store(type);
}

/// The volume rule: 0 with the channel down, -1 before the softphone's start
/// was reported, else sent.
int SendAudioCommand(const char* word, const char* argument)
{
    // The result 0 covers both a channel that is down and a command handed over, so only -1 tells
    // the host something: the channel is up, but the Sipagent_Init_SUCCESS event has not been
    // handled yet.
    PhoneChannel& channel = PhoneChannel::Get();
    if (!channel.IsConnected())
        return 0;
    if (!channel.IsAudioReady())
        return -1;
    channel.SendCommand(word, argument);
    return 0;
}

void SendAudioSwitch(const char* word)
{
    PhoneChannel& channel = PhoneChannel::Get();
    if (!channel.IsConnected() || !channel.IsAudioReady())
        return;
    std::fprintf(stderr, "callapi: %s\n", word);
    channel.SendCommand(word, nullptr);
}

void WriteSetting(const wxString& section, const wxString& key, const wxString& value)
{
    // Flushed at once, so that each setting reaches the configuration's storage without waiting
    // for a later call.
    PhoneIniConfig& config = GetPhoneConfig();
    config.Write(section, key, value, true);
    config.Flush();
}

wxString Wide(const char* text)
{
    return text ? wxString::FromUTF8(text) : wxString();
}

int ReturnZero()
{
    return 0;
}

/// The library's trace routine: the channel and the exports leave no lines.
void Trace() {}

/// wx makes a log target on the first message when nobody has set one. In a
/// host that runs no wx application that target is the library's own (its
/// settings log): it goes when the library is unloaded, or it would be left
/// with no owner, along with wx's code when only this library brought wx in.
class LibraryLogTarget {
public:
    // Decided once, at load: the library owns a later target only if the host had neither a wx
    // application nor a target at that moment.
    LibraryLogTarget() : m_owned(!wxAppConsole::GetInstance() && !CurrentTarget()) {}
    ~LibraryLogTarget()
    {
        // Asked again at unload, because a host may have made a wx application since; the target
        // is then left alone. SetActiveTarget(nullptr) hands back the target it removes, and
        // deleting a null one does nothing.
        if (m_owned && !wxAppConsole::GetInstance())
            delete wxLog::SetActiveTarget(nullptr);
    }

private:
    /// The target set now, without making one as GetActiveTarget would.
    static wxLog* CurrentTarget()
    {
        // SetActiveTarget answers the previous target, so taking it out and putting it straight
        // back reads it without creating one.
        wxLog* target = wxLog::SetActiveTarget(nullptr);
        wxLog::SetActiveTarget(target);
        return target;
    }
    bool m_owned;
};

/// Loading the library starts the softphone and opens the channel.
__attribute__((constructor)) void AttachPhoneLibrary()
{
    // Made before everything else of the library, so destroyed after all of
    // it has logged.
    static LibraryLogTarget logTarget;
    // Function statics are destroyed in the reverse order of their making, so the channel, made
    // last, goes first and stops its threads while these values and the log target still exist.
    Values();
    PhoneChannel::Get().startPhone();
}

}  // namespace

extern "C" {

// Tells the softphone this end's address, waits a second, then sends the account as
// "host/port/name/number". The account is what SetPhoneServer, SetUserName and SetUserNumeber have
// stored, so they must be called before this; a field never set travels empty.
int InitPhone(void)
{
    const XtlAddress local = PhoneChannel::Get().LocalAddress();
    Send("RegClientHander", Fields({local.ip, std::to_string(local.port)}));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    std::string account;
    {
        // The lock covers only the copy. The send happens after it is released, so a slow socket
        // does not hold up the setters.
        ApiValues& v = Values();
        std::lock_guard<std::mutex> lock(v.lock);
        account = Fields({v.host, v.port, v.userName, v.userNumber});
    }
    Send("InitPhone", account);
    return 0;
}

void RegClientHander(const char* ip, int port)
{
    Send("RegClientHander", Fields({Text(ip), std::to_string(port)}));
}

void RegClientHanderEx(const char* ip, int port, const char* extra)
{
    if (extra)
        Send("RegClientHander", Fields({Text(ip), std::to_string(port), extra}));
    else
        Send("RegClientHander", Fields({Text(ip), std::to_string(port)}));
}

// Only stores the values; nothing reaches the softphone until the next InitPhone. The second
// parameter is ignored.
void SetPhoneServer(const char* host, const char*, int port)
{
    ApiValues& v = Values();
    std::lock_guard<std::mutex> lock(v.lock);
    v.host = Text(host);
    v.port = std::to_string(port);
}

void SetUserName(const char* name)
{
    ApiValues& v = Values();
    std::lock_guard<std::mutex> lock(v.lock);
    v.userName = Text(name);
}

void SetUserNumeber(const char* number)
{
    ApiValues& v = Values();
    std::lock_guard<std::mutex> lock(v.lock);
    v.userNumber = Text(number);
}

// These answer 0 whether or not the command went out, and they do not wait for a reply.
int Login(void) { Send("Login"); return 0; }
int ReLogin(void) { Send("ReLogin"); return 0; }
int IsLogin(void) { Send("IsLogin"); return 0; }
// Unlike its neighbours this ends the channel: StopPhone sends the Logout command and then shuts
// the connection, after which further commands are dropped.
void Logout(void) { PhoneChannel::Get().StopPhone(); }
int TALCALL_Unregister(void) { Send("TALCALL_Unregister"); return 0; }

int MakeCall(const char* number)
{
    Send("MakeCall", Text(number));
    return 0;
}

int MakeCallEx(const char* number, const char* peer)
{
    const std::string argument = Fields({Text(number), Text(peer)});
    SendSettingType("MakeCallEx", &argument, 1);
    return 0;
}

int MakeCallExVideo(const char* number, const char* peer, int localWnd, int remoteWnd)
{
    // A zero window leaves its field empty but keeps the separator: number 100, peer 200 and
    // windows 0 and 7 give "100/200//7".
    const std::string argument = Fields({Text(number), Text(peer), OptionalHandle(localWnd), OptionalHandle(remoteWnd)});
    SendSettingType("MakeCallExVideo", &argument, 2);
    return 0;
}

int MakeCallMeeting(const char* number, const char* codec)
{
    Send("MakeCallMeeting", Fields({Text(number), Text(codec)}));
    return 0;
}

int TransferCall(const char* target) { Send("TransferCall", Text(target)); return 0; }
// Any nonzero value holds the call; the softphone gets the words TRUE or FALSE, not a number.
int HoldCall(int hold) { Send("HoldCall", hold ? "TRUE" : "FALSE"); return 0; }
int TakeCall(void) { Send("TakeCall"); return 0; }
int ReCall(void) { Send("ReCall"); return 0; }
int ClearCall(void) { SendSettingType("ClearCall", nullptr, 0); return 0; }
int HangUp_P2pCall(void) { SendSettingType("HangUp_P2pCall", nullptr, 0); return 0; }
int SendDTMF(char digit) { Send("SendDTMF", std::string(1, digit)); return 0; }
int StartRecord(const char* path) { Send("StartRecord", Text(path)); return 0; }
int StopRecord(void) { Send("StopRecord"); return 0; }

int StartVideo(int localWnd, int remoteWnd)
{
    // Handle, not OptionalHandle: here a zero window is sent as a number, so windows 0 and 7 give
    // "0/7".
    const std::string argument = Fields({Handle(localWnd), Handle(remoteWnd)});
    SendSettingType("StartVideo", &argument, 2);
    return 0;
}

int UpdateVideoWindow(int localWnd, int remoteWnd)
{
    Send("UpdateVideoWindow", Fields({Handle(localWnd), Handle(remoteWnd)}));
    return 0;
}

int StopVideo(void) { SendSettingType("StopVideo", nullptr, 0); return 0; }
int StartLocalVideo(int wnd) { Send("StartLocalVideo", Handle(wnd)); return 0; }
int StopLocalVideo(void) { Send("StopLocalVideo"); return 0; }
int StartRemoteVideo(int wnd) { Send("StartRemoteVideo", Handle(wnd)); return 0; }
int StopRemoteVideo(void) { Send("StopRemoteVideo"); return 0; }

// The volume travels as decimal text and is not checked against a range here.
int SetSpeakerVolume(int volume) { return SendAudioCommand("SetSpeakerVolume", std::to_string(volume).c_str()); }
int SetMicroPhoneVolume(int volume) { return SendAudioCommand("SetMicroPhoneVolume", std::to_string(volume).c_str()); }
int GetSpeakerVolume(void) { return SendAudioCommand("GetSpeakerVolume", nullptr); }
int GetMicroPhoneVolume(void) { return SendAudioCommand("GetMicroPhoneVolume", nullptr); }
void StartRemoteAudio(void) { SendAudioSwitch("StartRemoteAudio"); }
void StopRemoteAudio(void) { SendAudioSwitch("StopRemoteAudio"); }
void StartLocalAudio(void) { SendAudioSwitch("StartLocalAudio"); }
void StopLocalAudio(void) { SendAudioSwitch("StopLocalAudio"); }

intptr_t RegCallEvent(CallApiEventCallback callback)
{
    // Replaces any earlier callback. The host's function runs on the channel's receiver thread,
    // not on the thread that registers it, and the text it gets must be copied if it is needed
    // after the call.
    PhoneChannel::Get().SetCallback(callback);
    return reinterpret_cast<intptr_t>(callback);
}

void UnRegCallEvent(void) { PhoneChannel::Get().SetCallback(nullptr); }

intptr_t RegVideoEvent(void* callback)
{
    Values().videoCallback.store(callback);
    return reinterpret_cast<intptr_t>(callback);
}

// The state from the last state frame, or idle once a hang-up event has been handed to the host;
// the softphone is not asked.
int GetCallState(void) { return PhoneChannel::Get().GetCallState(); }

int GetCallType(void)
{
    // The marker outlives the call that set it, so it counts only while a call is in the talking
    // state.
    if (PhoneChannel::Get().GetCallState() != CALLSTATE_TALKING)
        return 0;
    // Any marker other than 2 answers 1, so a call that never set the marker, such as one answered
    // with TakeCall, is reported as 1 while its marker is 0.
    return Values().callType.load() == 2 ? 2 : 1;
}

const char* GetPhoneUserName(void)
{
    ApiValues& v = Values();
    std::lock_guard<std::mutex> lock(v.lock);
    // The answer points into this copy and holds until the next call of this getter, which may
    // overwrite or move it. The number getter below works the same way.
    v.userNameOut = v.userName;
    return v.userNameOut.c_str();
}

const char* GetPhoneUserNumeber(void)
{
    ApiValues& v = Values();
    std::lock_guard<std::mutex> lock(v.lock);
    v.userNumberOut = v.userNumber;
    return v.userNumberOut.c_str();
}

const char* GetLocalNatIp(void)
{
    ApiValues& v = Values();
    std::lock_guard<std::mutex> lock(v.lock);
    // A text that has been found is kept and answered from then on without another command. An
    // empty one does not count as found, so the next call sends and reads again.
    if (v.natIp[0] != '\0')
        return v.natIp;
    Send("GetLocalNatIp");
    const wxString name = GetPhoneConfig().Read("/General", "Username", wxEmptyString);
    const wxScopedCharBuffer utf8 = name.utf8_str();
    // One byte is kept for the terminator, so at most 255 bytes are copied.
    const size_t n = std::min(utf8.length(), sizeof(v.natIp) - 1);
    std::memcpy(v.natIp, utf8.data(), n);
    v.natIp[n] = '\0';
    return v.natIp;
}

int GetPeerNumber(...) { return ReturnZero(); }
int SetMuteSpeaker(...) { return ReturnZero(); }
int SetMuteMicroPhone(...) { return ReturnZero(); }
void PlayFile(...) { Trace(); }
void SetGateKeeper(...) { Trace(); }

void SetSIPServerIP(const char* ip, int useProxy)
{
    PhoneIniConfig& config = GetPhoneConfig();
    // Both values are written before the single flush, so the address and the proxy switch are
    // stored together.
    config.Write("/SIP", "RegistrarHostName", Wide(ip), true);
    config.WriteBool("/SIP", "SIPProxyUsed", useProxy != 0, true);
    config.Flush();
}

void SetSIPServerPort(int port) { WriteSetting("/SIP", "RegistrarHostPort", wxString::Format("%d", port)); }
void SetUseH323(int use) { WriteSetting("/H.323", "GatekeeperMode", use ? "1" : "0"); }
void SetUseSIP(int use) { WriteSetting("/SIP", "RegistrarUsed", use ? "1" : "0"); }
void SetSIPProxyHostName(const char* host) { WriteSetting("/SIP", "SIPProxy", Wide(host)); }
void SetSIPProxyUserName(const char* user) { WriteSetting("/SIP", "SIPProxyUsername", Wide(user)); }

void SetSIPProxyPassword(const char* password)
{
    PhoneIniConfig& config = GetPhoneConfig();
    // Flushed only when WriteProtected reports success; after a failure this call stores nothing.
    if (config.WriteProtected("/SIP", "SIPProxyPassword", Wide(password), true))
        config.Flush();
}

void SetIAXServerIP(const char* ip, int port)
{
    PhoneIniConfig& config = GetPhoneConfig();
    config.Write("/IAX2", "IAX2RegistrarHostName", Wide(ip), true);
    config.WriteInt("/IAX2", "IAX2RegistrarHostPort", port, true);
    config.Flush();
}

}  // extern "C"
