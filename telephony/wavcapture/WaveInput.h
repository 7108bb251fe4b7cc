#pragma once
// Wave input on PortAudio: a device chosen by its exact name, captured on a
// thread of its own that hands each buffer to a receiver until stopped.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace wavcapture {

struct InputFormat {
    int channels;
    double sampleRate;
    bool sixteenBit; // else unsigned 8-bit
    unsigned long framesPerBuffer;
};

/// 8 kHz 8-bit mono (the WAV recording).
constexpr InputFormat kWavInputFormat{1, 8000.0, false, 800};
/// 44.1 kHz 16-bit stereo in two-second buffers (the MP3 recording).
constexpr InputFormat kMp3InputFormat{2, 44100.0, true, 88200};

/// The index of the input device named exactly `name` that takes `format`,
/// none when there is none (PortAudio must be initialised by the caller).
std::optional<int> FindInputDevice(const std::string& name, const InputFormat& format);
/// Initialises PortAudio for as long as it lives.
class PortAudioSession {
public:
    PortAudioSession();
    ~PortAudioSession();
    PortAudioSession(const PortAudioSession&) = delete;
    PortAudioSession& operator=(const PortAudioSession&) = delete;
    bool Ok() const { return m_ok; }

private:
    bool m_ok;
};

class WaveInput {
public:
    using Receiver = std::function<void(const uint8_t* data, size_t size)>;
    /// Told once, on the capture thread, when reading fails and capture ends.
    using FailureReporter = std::function<void(const std::string& text)>;

    explicit WaveInput(const InputFormat& format) : m_format(format) {}
    ~WaveInput() { Stop(); }
    WaveInput(const WaveInput&) = delete;
    WaveInput& operator=(const WaveInput&) = delete;

    /// Opens input on `device` without starting it; false with `error` set.
    bool Open(int device, std::string& error);
    /// Starts the opened input; false with `error` set (the input is then closed).
    bool Begin(Receiver receiver, std::string& error, FailureReporter failed = nullptr);
    /// Open and Begin.
    bool Start(int device, Receiver receiver, std::string& error, FailureReporter failed = nullptr);
    /// Ends input; every buffer read so far has reached the receiver when it returns.
    void Stop();
    bool Running() const { return m_thread.joinable(); }

private:
    void Capture();

    InputFormat m_format;
    void* m_stream = nullptr; // PaStream, closed in Stop
    Receiver m_receiver;
    FailureReporter m_failed;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace wavcapture
