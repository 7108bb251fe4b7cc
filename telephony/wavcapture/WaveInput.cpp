#include "WaveInput.h"

#include <portaudio.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace wavcapture {

namespace {
// PortAudio counts its initialisations but does not guard them.
std::mutex g_portAudioLock;
} // namespace

PortAudioSession::PortAudioSession()
{
    std::lock_guard<std::mutex> guard(g_portAudioLock);
    m_ok = Pa_Initialize() == paNoError;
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

bool WaveInput::Start(int device, Receiver receiver, std::string& error)
{
    if (Running())
        return true;
    const PaStreamParameters parameters = ParametersFor(device, m_format);
    PaStream* stream = nullptr;
    PaError result = Pa_OpenStream(&stream, &parameters, nullptr, m_format.sampleRate, m_format.framesPerBuffer,
                                   paNoFlag, nullptr, nullptr);
    if (result == paNoError) {
        result = Pa_StartStream(stream);
        if (result != paNoError)
            Pa_CloseStream(stream);
    }
    if (result != paNoError) {
        error = Pa_GetErrorText(result);
        return false;
    }
    m_stream = stream;
    m_receiver = std::move(receiver);
    m_stopping = false;
    m_thread = std::thread([this] { Capture(); });
    return true;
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
        if (result != paNoError && result != paInputOverflowed)
            break;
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
    if (!Running())
        return;
    m_stopping = true;
    m_thread.join();
    auto* stream = static_cast<PaStream*>(m_stream);
    Pa_StopStream(stream);
    Pa_CloseStream(stream);
    m_stream = nullptr;
    m_receiver = nullptr;
}

} // namespace wavcapture
