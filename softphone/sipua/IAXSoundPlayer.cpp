// Ring tone player thread.
#include "IAXSoundPlayer.h"

#include "SoundStart.h"

#include "ReHeaders.h"
#include "UaLog.h"
#include "bmPhoneControlCenter.h"

#include <portaudio.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Plays a ring file over and over on detached threads that share one process-wide state. Start
// counts a player before launching its thread, so a WaitIdle right after it already sees one
// running; the thread lowers the count when Body returns, whatever the reason. Body alternates
// PlayFile with a pause on the condition variable, which Stop cuts short. WaitIdle only waits, so
// call Stop first to end a ring early.
struct PlayerState {
    std::mutex lock;
    std::condition_variable changed;
    bool stop = false;
    int running = 0;
    int played = 0;
};

PlayerState& Player()
{
    static PlayerState state;
    return state;
}

} // namespace

void IAXSoundPlayer::Start(const std::string& path)
{
    auto& s = Player();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.stop = false;
        ++s.running;
    }
    std::thread([player = std::unique_ptr<IAXSoundPlayer>(new IAXSoundPlayer(path))]() {
        player->Body();
        auto& st = Player();
        std::lock_guard<std::mutex> guard(st.lock);
        --st.running;
        st.changed.notify_all();
    }).detach();
}

void IAXSoundPlayer::Stop()
{
    auto& s = Player();
    std::lock_guard<std::mutex> guard(s.lock);
    s.stop = true;
    s.changed.notify_all();
}

bool IAXSoundPlayer::WaitIdle(int timeoutMs)
{
    auto& s = Player();
    std::unique_lock<std::mutex> guard(s.lock);
    return s.changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&s] { return s.running == 0; });
}

int IAXSoundPlayer::PlayCount()
{
    auto& s = Player();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.played;
}

void IAXSoundPlayer::Body()
{
    if (m_path.empty())
        return;
    auto& s = Player();
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(s.lock);
            if (s.stop)
                return;
        }
        // A failed attempt is not counted but still goes on to the pause, so the file is tried
        // again rather than in a tight loop.
        if (PlayFile()) {
            std::lock_guard<std::mutex> guard(s.lock);
            ++s.played;
        }
        std::unique_lock<std::mutex> guard(s.lock);
        if (s.stop)
            return;
        // The pause wakes early only to end when stopped.
        s.changed.wait_for(guard, std::chrono::milliseconds(2000), [&s] { return s.stop; });
        if (s.stop)
            return;
        // The call state is looked at only after the pause, so a player not stopped earlier tries
        // the file at least once.
        const int state = bmPhoneControlCenter::Instance().m_callState;
        if (state == CALLSTATE_IDLE || state == CALLSTATE_TALKING)
            return;
    }
}

bool IAXSoundPlayer::PlayFile()
{
    struct aufile* af = nullptr;
    struct aufile_prm prm{};
    if (aufile_open(&af, &prm, m_path.c_str(), AUFILE_READ) != 0) {
        sipua::UaLog(4, "ring file %s cannot be opened", m_path.c_str());
        return false;
    }
    std::unique_ptr<struct aufile, void (*)(struct aufile*)> file(af, [](struct aufile* f) { mem_deref(f); });
    // Only 16-bit little-endian samples pass, because the stream is opened as paInt16 and the
    // frame count below assumes two bytes per sample.
    if (prm.fmt != AUFMT_S16LE || prm.channels == 0 || prm.srate == 0)
        return false;
    if (!sipua::StartPortAudioWithin())
        return false;
    PaStream* stream = nullptr;
    bool ok = false;
    if (Pa_OpenDefaultStream(&stream, 0, prm.channels, paInt16, prm.srate, 256, nullptr, nullptr) == paNoError
        && Pa_StartStream(stream) == paNoError) {
        std::vector<uint8_t> buf(4096);
        for (;;) {
            size_t sz = buf.size();
            if (aufile_read(af, buf.data(), &sz) != 0 || sz == 0)
                break;
            // PortAudio counts frames, not bytes: a full 4096-byte buffer is 1024 stereo or 2048
            // mono frames.
            const unsigned long frames = sz / (2 * prm.channels);
            if (Pa_WriteStream(stream, buf.data(), frames) != paNoError && frames > 0) {
                // An underflow is harmless for a ring tone; keep going.
            }
        }
        ok = true;
    }
    if (stream) {
        // Stopping lets the buffers already written play out, so the tail of the file is heard
        // before the stream closes.
        Pa_StopStream(stream);
        Pa_CloseStream(stream);
    }
    Pa_Terminate();
    return ok;
}
