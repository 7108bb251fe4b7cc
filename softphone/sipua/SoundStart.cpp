#include "SoundStart.h"

#include "UaLog.h"

#include <portaudio.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace sipua {

namespace {

/// One start under way, shared with its thread, which may outlive the wait.
struct Start {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    bool started = false;
    bool abandoned = false;
};

/// Whether a start was abandoned: PortAudio's own lock may be held by it.
bool& StuckBefore()
{
    static bool stuck = false;
    return stuck;
}

std::mutex& Serial()
{
    static std::mutex serial;
    return serial;
}

} // namespace

bool StartPortAudioWithin(int waitMs)
{
    // One start at a time: PortAudio's start is not safe to run twice at once.
    std::lock_guard<std::mutex> serial(Serial());
    if (StuckBefore())
        return false;
    auto start = std::make_shared<Start>();
    std::thread([start] {
        const bool started = Pa_Initialize() == paNoError;
        std::lock_guard<std::mutex> guard(start->lock);
        start->finished = true;
        start->started = started;
        // Nobody takes it over any more: it is given back.
        if (start->abandoned && started)
            Pa_Terminate();
        start->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> guard(start->lock);
    if (start->done.wait_for(guard, std::chrono::milliseconds(waitMs), [&] { return start->finished; }))
        return start->started;
    start->abandoned = true;
    StuckBefore() = true;
    UaLog(2, "the sound system did not start within %d ms (a JACK lock left in /dev/shm?): no sound device", waitMs);
    return false;
}

} // namespace sipua
