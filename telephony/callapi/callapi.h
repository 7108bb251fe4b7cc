/* The phone API: plain C functions that drive the softphone over the local
 * command channel. Texts are 8-bit NUL-terminated (UTF-8 on this system);
 * window handles travel as signed numbers; pointers come back as intptr_t. */
#pragma once
#include <stdint.h>

#if defined(__cplusplus)
#define CALLAPI_ANY ...
extern "C" {
#else
#define CALLAPI_ANY
#endif

#define CALLAPI_EXPORT __attribute__((visibility("default")))

/** The host's event callback: code and text, the text valid during the call. */
typedef void (*CallApiEventCallback)(int code, const char* text);

/* Start and account */
CALLAPI_EXPORT int InitPhone(void);
CALLAPI_EXPORT void RegClientHander(const char* ip, int port);
CALLAPI_EXPORT void RegClientHanderEx(const char* ip, int port, const char* extra);
CALLAPI_EXPORT void SetPhoneServer(const char* host, const char* unused, int port);
CALLAPI_EXPORT void SetUserName(const char* name);
CALLAPI_EXPORT void SetUserNumeber(const char* number);
CALLAPI_EXPORT int Login(void);
CALLAPI_EXPORT int ReLogin(void);
CALLAPI_EXPORT int IsLogin(void);
CALLAPI_EXPORT void Logout(void);
CALLAPI_EXPORT int TALCALL_Unregister(void);

/* Calls */
CALLAPI_EXPORT int MakeCall(const char* number);
CALLAPI_EXPORT int MakeCallEx(const char* number, const char* peer);
CALLAPI_EXPORT int MakeCallExVideo(const char* number, const char* peer, int localWnd, int remoteWnd);
CALLAPI_EXPORT int MakeCallMeeting(const char* number, const char* codec);
CALLAPI_EXPORT int TransferCall(const char* target);
CALLAPI_EXPORT int HoldCall(int hold);
CALLAPI_EXPORT int TakeCall(void);
CALLAPI_EXPORT int ReCall(void);
CALLAPI_EXPORT int ClearCall(void);
CALLAPI_EXPORT int HangUp_P2pCall(void);
CALLAPI_EXPORT int SendDTMF(char digit);
CALLAPI_EXPORT int StartRecord(const char* path);
CALLAPI_EXPORT int StopRecord(void);

/* Video */
CALLAPI_EXPORT int StartVideo(int localWnd, int remoteWnd);
CALLAPI_EXPORT int UpdateVideoWindow(int localWnd, int remoteWnd);
CALLAPI_EXPORT int StopVideo(void);
CALLAPI_EXPORT int StartLocalVideo(int wnd);
CALLAPI_EXPORT int StopLocalVideo(void);
CALLAPI_EXPORT int StartRemoteVideo(int wnd);
CALLAPI_EXPORT int StopRemoteVideo(void);

/* Volume and audio: refused until the softphone has reported its start */
CALLAPI_EXPORT int SetSpeakerVolume(int volume);
CALLAPI_EXPORT int SetMicroPhoneVolume(int volume);
CALLAPI_EXPORT int GetSpeakerVolume(void);
CALLAPI_EXPORT int GetMicroPhoneVolume(void);
CALLAPI_EXPORT void StartRemoteAudio(void);
CALLAPI_EXPORT void StopRemoteAudio(void);
CALLAPI_EXPORT void StartLocalAudio(void);
CALLAPI_EXPORT void StopLocalAudio(void);

/* Events, state and getters */
CALLAPI_EXPORT intptr_t RegCallEvent(CallApiEventCallback callback);
CALLAPI_EXPORT void UnRegCallEvent(void);
CALLAPI_EXPORT intptr_t RegVideoEvent(void* callback);
CALLAPI_EXPORT int GetCallState(void);
CALLAPI_EXPORT int GetCallType(void);
CALLAPI_EXPORT const char* GetPhoneUserName(void);
CALLAPI_EXPORT const char* GetPhoneUserNumeber(void);
CALLAPI_EXPORT const char* GetLocalNatIp(void);
CALLAPI_EXPORT int GetPeerNumber(CALLAPI_ANY);
CALLAPI_EXPORT int SetMuteSpeaker(CALLAPI_ANY);
CALLAPI_EXPORT int SetMuteMicroPhone(CALLAPI_ANY);
CALLAPI_EXPORT void PlayFile(CALLAPI_ANY);
CALLAPI_EXPORT void SetGateKeeper(CALLAPI_ANY);

/* Settings of the softphone, written to its settings file */
CALLAPI_EXPORT void SetSIPServerIP(const char* ip, int useProxy);
CALLAPI_EXPORT void SetSIPServerPort(int port);
CALLAPI_EXPORT void SetUseH323(int use);
CALLAPI_EXPORT void SetUseSIP(int use);
CALLAPI_EXPORT void SetSIPProxyHostName(const char* host);
CALLAPI_EXPORT void SetSIPProxyUserName(const char* user);
CALLAPI_EXPORT void SetSIPProxyPassword(const char* password);
CALLAPI_EXPORT void SetIAXServerIP(const char* ip, int port);

#if defined(__cplusplus)
}
#endif
