#pragma once
/// PortAudio's start with a deadline.

namespace sipua {

/// How long a sound start is waited for.
constexpr int kSoundStartWaitMs = 2000;

/// Starts PortAudio (Pa_Initialize) on a thread of its own and waits for it
/// up to `waitMs`: its start opens JACK's database, whose lock a process
/// killed in the middle leaves taken, and then it waits for good. True when
/// it started (the caller owes Pa_Terminate). A start that did not come in
/// time is left to itself and never tried again in this process: the phone
/// goes on without sound.
bool StartPortAudioWithin(int waitMs = kSoundStartWaitMs);

} // namespace sipua
