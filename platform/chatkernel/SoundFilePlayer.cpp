// PlaySoundFile: WAV files on the default output through PortAudio, one
// after the other on a player thread of their own.
#include <portaudio.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include <wx/filename.h>
#include <wx/module.h>

#include "ChatConfig.h"
#include "ChatWindowConfig.h"
#include "CoreLog.h"
#include "Journal.h"
#include "MessageConfig.h"

namespace {

/// 16-bit PCM samples of a WAV file.
struct PcmSound {
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> samples;
};

uint32_t Le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}
uint16_t Le16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint16_t>(u[0] | (u[1] << 8));
}

/// Reads a RIFF WAVE file of 16-bit PCM; false (with a reason) otherwise.
bool ReadWav(const std::string& path, PcmSound* out, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *why = "cannot open";
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        *why = "not a WAV file";
        return false;
    }
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const char* chunk = bytes.data() + pos;
        const uint32_t size = Le32(chunk + 4);
        const size_t body = pos + 8;
        if (size > bytes.size() - body) break;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            const uint16_t format = Le16(chunk + 8);
            out->channels = Le16(chunk + 10);
            out->rate = static_cast<int>(Le32(chunk + 12));
            const uint16_t bits = Le16(chunk + 22);
            if (format != 1 || bits != 16 || out->channels < 1 || out->channels > 2 || out->rate < 4000 ||
                out->rate > 192000) {
                *why = "only 16-bit PCM mono or stereo is played";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && haveFormat) {
            out->samples.resize(size / 2);
            for (size_t i = 0; i < out->samples.size(); ++i)
                out->samples[i] = static_cast<int16_t>(Le16(bytes.data() + body + 2 * i));
            return true;
        }
        pos = body + size + (size & 1);
    }
    *why = "no sound data";
    return false;
}

/// The player thread; sounds wait their turn.
class SoundQueue {
public:
    static SoundQueue& Get() {
        // Never destroyed: a player thread left behind at exit may still hold it.
        static SoundQueue& queue = *new SoundQueue;
        return queue;
    }
    void Play(PcmSound sound) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopped) return;
        if (m_waiting.size() >= 8) return;  // a burst of messages plays a few sounds, not a queue of hundreds
        m_waiting.push_back(std::move(sound));
        if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
        m_wake.notify_one();
    }
    /// Stops the player, waiting for it a short while: the sound library's
    /// start can block for good (a JACK database lock left by a killed
    /// process), and a quit must not wait on it. A player still busy then is
    /// left to the process's end.
    void Stop() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_stopped = true;
        m_waiting.clear();
        m_wake.notify_one();
        if (!m_thread.joinable()) return;
        if (m_ended.wait_for(lock, std::chrono::milliseconds(kStopWaitMs), [this] { return m_finished; })) {
            lock.unlock();
            m_thread.join();
        } else {
            chatkernel::LogWarning("sound output did not stop within 2 s; left to the end of the process");
            m_thread.detach();
        }
    }

private:
    void Run() {
        const bool ready = Pa_Initialize() == paNoError;
        if (!ready) chatkernel::LogWarning("no sound output: PortAudio did not start");
        for (;;) {
            PcmSound sound;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopped || !m_waiting.empty(); });
                if (m_stopped) break;
                sound = std::move(m_waiting.front());
                m_waiting.pop_front();
            }
            if (ready) PlayOne(sound);
        }
        if (ready) Pa_Terminate();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
        m_ended.notify_all();
    }
    static void PlayOne(const PcmSound& sound) {
        PaStream* stream = nullptr;
        if (Pa_OpenDefaultStream(&stream, 0, sound.channels, paInt16, sound.rate, 1024, nullptr, nullptr) != paNoError) {
            chatkernel::LogWarning("no sound output device");
            return;
        }
        if (Pa_StartStream(stream) == paNoError) {
            const unsigned long frames = sound.samples.size() / static_cast<size_t>(sound.channels);
            Pa_WriteStream(stream, sound.samples.data(), frames);
            Pa_StopStream(stream);
        }
        Pa_CloseStream(stream);
    }

    std::mutex m_mutex;
    static constexpr int kStopWaitMs = 2000;
    std::condition_variable m_wake;
    std::condition_variable m_ended;
    std::deque<PcmSound> m_waiting;
    bool m_stopped = false;
    bool m_finished = false;
    std::thread m_thread;
};

class SoundModule : public wxModule {
public:
    bool OnInit() override { return true; }
    void OnExit() override { SoundQueue::Get().Stop(); }

private:
    wxDECLARE_DYNAMIC_CLASS(SoundModule);
};
wxIMPLEMENT_DYNAMIC_CLASS(SoundModule, wxModule);

}  // namespace

bool PlaySoundFile(const wxString& path) {
    wxFileName name(path);
    if (!name.IsAbsolute()) name.MakeAbsolute(GetLocalPath());
    const wxString full = name.GetFullPath();
    talvix::JournalNote(std::string("sound ") + full.utf8_str().data());
    // "none" keeps a machine without speakers (or a test) quiet.
    if (GetConfig_("sound", "Output", "default") == "none") return wxFileName::FileExists(full);
    PcmSound sound;
    std::string why;
    if (!ReadWav(std::string(full.fn_str()), &sound, &why)) {
        chatkernel::LogWarning("sound " + full + " not played: " + why);
        return false;
    }
    SoundQueue::Get().Play(std::move(sound));
    return true;
}
