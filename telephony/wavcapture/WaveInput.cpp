#include "WaveInput.h"

#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace wavcapture {

namespace {
// PortAudio counts its initialisations but does not guard them.
std::mutex g_portAudioLock;
// A start that did not come in time (it may hold PortAudio's own lock).
bool g_startStuck = false;
constexpr int kStartWaitMs = 2000;

/// One start under way, shared with its thread, which may outlive the wait.
struct Start {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    bool started = false;
    bool abandoned = false;
};

/// PortAudio's start opens JACK's database, whose lock a process killed in
/// the middle leaves taken: then it waits for good. It is waited for on a
/// thread of its own, a while; one that does not come is left to itself
/// and not tried again (the recording says no device was found).
bool StartWithin(int waitMs)
{
    if (g_startStuck)
        return false;
    auto start = std::make_shared<Start>();
    std::thread([start] {
        const bool started = Pa_Initialize() == paNoError;
        std::lock_guard<std::mutex> guard(start->lock);
        start->finished = true;
        start->started = started;
        if (start->abandoned && started)
            Pa_Terminate();
        start->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> guard(start->lock);
    if (start->done.wait_for(guard, std::chrono::milliseconds(waitMs), [&] { return start->finished; }))
        return start->started;
    start->abandoned = true;
    g_startStuck = true;
    return false;
}
} // namespace

PortAudioSession::PortAudioSession()
{
    std::lock_guard<std::mutex> guard(g_portAudioLock);
    m_ok = StartWithin(kStartWaitMs);
}

PortAudioSession::~PortAudioSession()
{
    std::lock_guard<std::mutex> guard(g_portAudioLock);
    if (m_ok)
        Pa_Terminate();
}

namespace {

PaStreamParameters ParametersFor(int device, const InputFormat& format)
{
    PaStreamParameters parameters{};
    parameters.device = device;
    parameters.channelCount = format.channels;
    parameters.sampleFormat = format.sixteenBit ? paInt16 : paUInt8;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    parameters.suggestedLatency = info ? info->defaultHighInputLatency : 0.1;
    return parameters;
}

} // namespace

std::optional<int> FindInputDevice(const std::string& name, const InputFormat& format)
{
    const int count = Pa_GetDeviceCount();
    for (int device = 0; device < count; ++device) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
        if (!info || info->maxInputChannels < 1 || name != info->name)
            continue;
        const PaStreamParameters parameters = ParametersFor(device, format);
        if (Pa_IsFormatSupported(&parameters, nullptr, format.sampleRate) == paFormatIsSupported)
            return device;
    }
    return std::nullopt;
}

bool WaveInput::Open(int device, std::string& error)
{
    if (m_stream)
        return true;
    const PaStreamParameters parameters = ParametersFor(device, m_format);
    PaStream* stream = nullptr;
    const PaError result = Pa_OpenStream(&stream, &parameters, nullptr, m_format.sampleRate,
                                         m_format.framesPerBuffer, paNoFlag, nullptr, nullptr);
    if (result != paNoError) {
        error = Pa_GetErrorText(result);
        return false;
    }
    m_stream = stream;
    return true;
}

bool WaveInput::Begin(Receiver receiver, std::string& error, FailureReporter failed)
{
    if (Running())
        return true;
    if (!m_stream) {
        error = "input not open";
        return false;
    }
    const PaError result = Pa_StartStream(static_cast<PaStream*>(m_stream));
    if (result != paNoError) {
        error = Pa_GetErrorText(result);
        Pa_CloseStream(static_cast<PaStream*>(m_stream));
        m_stream = nullptr;
        return false;
    }
    m_receiver = std::move(receiver);
    m_failed = std::move(failed);
    m_stopping = false;
    m_thread = std::thread([this] { Capture(); });
    return true;
}

bool WaveInput::Start(int device, Receiver receiver, std::string& error, FailureReporter failed)
{
    return Open(device, error) && Begin(std::move(receiver), error, std::move(failed));
}

void WaveInput::Capture()
{
    const size_t frameBytes = static_cast<size_t>(m_format.channels) * (m_format.sixteenBit ? 2 : 1);
    // Read in tenths of a second so a stop is answered quickly; the receiver
    // still gets whole buffers.
    const unsigned long step = static_cast<unsigned long>(m_format.sampleRate / 10);
    std::vector<uint8_t> buffer(m_format.framesPerBuffer * frameBytes);
    size_t filled = 0;
    while (!m_stopping) {
        const unsigned long frames = std::min<unsigned long>(step, (buffer.size() - filled) / frameBytes);
        const PaError result = Pa_ReadStream(static_cast<PaStream*>(m_stream), buffer.data() + filled, frames);
        if (result != paNoError && result != paInputOverflowed) {
            // What was read still reaches the receiver below; the owner
            // learns that the recording ended early.
            if (m_failed)
                m_failed(std::string("Error reading the WaveIN device: ") + Pa_GetErrorText(result));
            break;
        }
        filled += frames * frameBytes;
        if (filled == buffer.size()) {
            m_receiver(buffer.data(), filled);
            filled = 0;
        }
    }
    if (filled > 0)
        m_receiver(buffer.data(), filled);
}

void WaveInput::Stop()
{
    auto* stream = static_cast<PaStream*>(m_stream);
    if (Running()) {
        m_stopping = true;
        m_thread.join();
        Pa_StopStream(stream);
    }
    if (stream)
        Pa_CloseStream(stream); // also an input opened but never begun
    m_stream = nullptr;
    m_receiver = nullptr;
    m_failed = nullptr;
}

} // namespace wavcapture
