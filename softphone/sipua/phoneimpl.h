#pragma once
/// The facade of the phone control centre: one free function per command.

#include "bmPhoneControlCenter.h"

#include <string>

namespace phoneimpl {

/// Stores the event callback that every event of the softphone leaves through.
void RegCallEvent(PhoneEventCallback cb);
/// Stores the state callback that every call state leaves through.
void RegStateEvent(PhoneStateCallback cb);

/// Registers the two callbacks (the command server's frame senders) and
/// initialises the centre; when it already was, the current call state is
/// reported at once. Answers Init's result.
int InitPhone(PhoneEventCallback onEvent, PhoneStateCallback onState);
int Login();
int ReLogin();
int TALCALL_Unregister();
void ShutdownPhone();

int MakeCall(const std::string& number);
int MakeCallEx(const std::string& number, const std::string& peer);
/// A peer video call: the video windows are asked for the two pictures.
int MakeCallExVideo(const std::string& number, const std::string& peer, long localWnd, long remoteWnd);
int MakeCallMeeting(const std::string& number, const std::string& codec);
int TransferCall(const std::string& target);
int HoldCall(bool hold);
int TakeCall();
int ReCall();
int SendDTMF(char digit);
/// Nothing while a video call is on; else ends the call.
int ClearCall();
/// Ends a peer call, stopping its video pictures first.
int HangUp_P2pCall();
int StartRecord();
int StopRecord();
int GetLocalNatIp();
int GetCallState();
int StartLocalAudio();
int StopLocalAudio();
int StartRemoteAudio();
int StopRemoteAudio();
bool SetSpeakerVolume(int volume);
bool SetMicroPhoneVolume(int volume);
/// Event 24 with the speaker volume in decimal.
void GetSpeakerVolume();
/// Event 25 with the microphone volume in decimal.
void GetMicroPhoneVolume();

void SetRegistrarUsername(const std::string& user);
void SetRegistrarPassword(const std::string& password);
/// The registrar's host and port in the sections "/H.323", "/SIP" and "/IAX2".
void SetServerAddress(const std::string& host, int port);
void SetConfigPath(const std::string& folder);

} // namespace phoneimpl
