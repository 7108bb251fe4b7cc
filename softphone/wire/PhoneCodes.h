#pragma once
// The event codes carried by event frames (kind 4) and the call states carried
// by state frames (kind 25): the vocabulary both ends of the socket share.

enum PhoneEventCode : int {
    Sipagent_Reg_STATUS = 0,
    Sipagent_Reg_SUCCESS = 1,
    Sipagent_Reg_FAILED = 2,
    Sipagent_Call_INCOMING = 4,
    Sipagent_Call_CALLING = 12,
    Sipagent_Call_CONFIRMED = 13,
    Sipagent_Call_HANGUP = 14,
    Sipagent_Reg_LEAVE = 20,
    Sipagent_Call_HOLD = 21,
    Sipagent_Call_TALKING = 22,
    Sipagent_Speaker_VOLUME = 24,
    Sipagent_Mic_VOLUME = 25,
    Sipagent_Init_SUCCESS = 26,
    Sipagent_LocalAudio_ON = 28,
    Sipagent_LocalAudio_OFF = 29,
    Sipagent_RemoteAudio_ON = 30,
    Sipagent_RemoteAudio_OFF = 31
};

enum CallState : int {
    CALLSTATE_IDLE = 0,
    CALLSTATE_CALLING = 1,
    CALLSTATE_RINGING = 2,
    CALLSTATE_TALKING = 4,
    CALLSTATE_HELD = 6
};
