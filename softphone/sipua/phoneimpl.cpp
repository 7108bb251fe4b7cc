// Phone facade: each command's call into the control centre.
#include "phoneimpl.h"

#include "MixerVolume.h"
#include "SoftphoneSettings.h"
#include "VideoSignalling.h"
#include "VideoThread.h"

namespace phoneimpl {

namespace {

// Turns the command functions into calls on the one bmPhoneControlCenter instance and mostly hands
// its answer straight back. What is added here is the call's media type, the video indicator, the
// messages to the video thread and the writing of settings. The media type links the functions:
// MakeCallExVideo sets it, and ClearCall and HangUp_P2pCall test it and reset it when they end a
// call. InitPhone sets the callbacks through which states and volume answers leave.
bmPhoneControlCenter& CC()
{
    return bmPhoneControlCenter::Instance();
}

// Two media types count as video. Both ways of ending a call branch on this answer, so a further
// video type has to be added here.
bool IsVideoCall()
{
    const int media = GetCallMediaType();
    return media == CALLTYPE_P2P_VIDEO || media == CALLTYPE_VIDEO_OTHER;
}

} // namespace

void RegCallEvent(PhoneEventCallback cb)
{
    CC().SetEventCallback(std::move(cb));
}

void RegStateEvent(PhoneStateCallback cb)
{
    CC().SetStateCallback(std::move(cb));
}

int InitPhone(PhoneEventCallback onEvent, PhoneStateCallback onState)
{
    // Both callbacks are in place before Init runs, so a report made during it already finds them.
    RegCallEvent(std::move(onEvent));
    RegStateEvent(std::move(onState));
    const int result = CC().Init();
    if (result == 1)
        CC().SendState(CC().m_callState);
    return result;
}

int Login()
{
    return CC().Login();
}

int ReLogin()
{
    return CC().ReLogin();
}

int TALCALL_Unregister()
{
    return CC().Unregister();
}

void ShutdownPhone()
{
    CC().Shutdown();
}

int MakeCall(const std::string& number)
{
    // Clears the 1 that an earlier MakeCallExVideo may have left.
    CC().m_videoIndicator = 0;
    return CC().MakeCall(number, nullptr);
}

int MakeCallEx(const std::string& number, const std::string& peer)
{
    CC().m_videoIndicator = 0;
    return CC().MakeCall(number, peer.c_str());
}

int MakeCallExVideo(const std::string& number, const std::string& peer, long localWnd, long remoteWnd)
{
    // Set before dialling, so whatever reads the media type while the call is being placed already
    // sees a video call.
    SetCallMediaType(CALLTYPE_P2P_VIDEO);
    // No peer address: the call goes through the registrar to the number.
    const int result = CC().MakeCall(number, peer.empty() ? nullptr : peer.c_str());
    VideoThread::Instance().Post(VIDEO_START_LOCAL, localWnd);
    VideoThread::Instance().Post(VIDEO_START_REMOTE, remoteWnd);
    CC().m_videoIndicator = 1;
    return result;
}

int MakeCallMeeting(const std::string& number, const std::string& /*codec*/)
{
    return CC().MakeCallMeeting(number);
}

int TransferCall(const std::string& target)
{
    return CC().TransferCall(target);
}

int HoldCall(bool hold)
{
    return CC().HoldCall(hold);
}

int TakeCall()
{
    return CC().TakeCall();
}

int ReCall()
{
    return CC().ReCall();
}

int SendDTMF(char digit)
{
    return CC().SendDTMF(digit);
}

int ClearCall()
{
    // A video call has to end through HangUp_P2pCall, which also stops the pictures; this 0 is
    // returned without reaching the centre.
    if (IsVideoCall())
        return 0;
    SetCallMediaType(CALLTYPE_NONE);
    return CC().ClearCall();
}

int HangUp_P2pCall()
{
    // Tested before the type is reset below: afterwards the answer would be false and the two stop
    // messages would not be posted.
    if (IsVideoCall()) {
        VideoThread::Instance().Post(VIDEO_STOP_LOCAL);
        VideoThread::Instance().Post(VIDEO_STOP_REMOTE);
    }
    const int result = CC().ClearCall();
    SetCallMediaType(CALLTYPE_NONE);
    return result;
}

int StartRecord()
{
    return CC().IsInitialised() ? 0 : -1;
}

int StopRecord()
{
    return CC().IsInitialised() ? 0 : -1;
}

int GetLocalNatIp()
{
    return 0;
}

int GetCallState()
{
    return CC().GetCallState();
}

int StartLocalAudio()
{
    return CC().SetLocalAudio(true);
}

int StopLocalAudio()
{
    return CC().SetLocalAudio(false);
}

int StartRemoteAudio()
{
    return CC().SetRemoteAudio(true);
}

int StopRemoteAudio()
{
    return CC().SetRemoteAudio(false);
}

bool SetSpeakerVolume(int volume)
{
    return CC().Mixer().SetVolume(MixerVolume::kSpeakers, volume);
}

bool SetMicroPhoneVolume(int volume)
{
    return CC().Mixer().SetVolume(MixerVolume::kMicrophone, volume);
}

void GetSpeakerVolume()
{
    const std::string volume = std::to_string(CC().Mixer().GetVolume(MixerVolume::kSpeakers));
    // The text belongs to this function and is gone once it returns, so a callback that needs it
    // longer must copy it.
    CC().SendEvent(Sipagent_Speaker_VOLUME, volume.c_str());
}

void GetMicroPhoneVolume()
{
    const std::string volume = std::to_string(CC().Mixer().GetVolume(MixerVolume::kMicrophone));
    CC().SendEvent(Sipagent_Mic_VOLUME, volume.c_str());
}

void SetRegistrarUsername(const std::string& user)
{
    OpenConfig("/SIP").SetString("RegistrarUsername", user);
    CC().SetRegistrarUsername(user);
}

void SetRegistrarPassword(const std::string& password)
{
    OpenConfig("/SIP").SetProtectedString("RegistrarPassword", password);
    CC().SetRegistrarPassword(password);
}

// Writes settings only; unlike the two registrar setters above, it passes nothing to the centre.
// The one port serves all three sections: 5060 ends up as ProxyPort, RegistrarHostPort and
// IAX2RegistrarHostPort alike.
void SetServerAddress(const std::string& host, int port)
{
    // SetGateKeeper: the H.323 keys, then the registrar's host and port.
    ProfileConfig h323 = OpenConfig("/H.323");
    h323.SetString("GatekeeperAddress", host);
    h323.SetBoolean("H323Proxy", false);
    h323.SetInteger("ProxyPort", port);
    ProfileConfig sip = OpenConfig("/SIP");
    sip.SetString("RegistrarHostName", host);
    sip.SetInteger("RegistrarHostPort", port);
    // SetSIPServerIP and SetSIPServerPort.
    sip.SetString("RegistrarHostName", host);
    sip.SetBoolean("SIPProxyUsed", false);
    sip.SetInteger("RegistrarHostPort", port);
    // SetIAXServerIP.
    ProfileConfig iax = OpenConfig("/IAX2");
    iax.SetString("IAX2RegistrarHostName", host);
    iax.SetInteger("IAX2RegistrarHostPort", port);
}

void SetConfigPath(const std::string& folder)
{
    SetConfigDirectory(folder);
}

} // namespace phoneimpl
