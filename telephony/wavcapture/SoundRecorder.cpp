#include "SoundRecorder.h"

#include "Mp3FileWriter.h"

#include <chrono>

namespace wavcapture {

bool IsWavPath(const std::string& path) { return path.size() > 3 && path.find("wav") != std::string::npos; }

/// A running WAV recording: input, file, and the session that keeps PortAudio up.
class SoundRecorder::WavRecording {
public:
    WavRecording() : m_input(kWavInputFormat) {}

    /// A failure text, or empty when recording runs; `report` hears of a
    /// capture that fails later.
    std::string Start(const std::string& path, const std::string& deviceName, const Reporter& report)
    {
        if (!m_session.Ok())
            return "waveInOpen";
        const std::optional<int> device = FindInputDevice(deviceName, kWavInputFormat);
        if (!device)
            return "waveInOpen: no input device named \"" + deviceName + "\"";
        // The input is opened before the file is touched: a device that
        // cannot be opened leaves an existing file as it was.
        std::string error;
        if (!m_input.Open(*device, error))
            return "waveInOpen: " + error;
        if (!m_file.Open(path, WaveFormat{}, error)) {
            m_input.Stop();
            return error;
        }
        if (!m_input.Begin([this](const uint8_t* data, size_t size) { m_file.Append(data, size); }, error, report)) {
            m_file.Finish();
            return "waveInOpen: " + error;
        }
        return {};
    }

    /// Every buffer read reaches the file before its sizes are written.
    void Stop()
    {
        m_input.Stop();
        m_file.Finish();
    }

private:
    PortAudioSession m_session;
    WavFileWriter m_file;
    WaveInput m_input;
};

SoundRecorder::SoundRecorder(std::unique_ptr<MixerOpener> mixers, Reporter report)
    : m_mixers(std::move(mixers)), m_report(std::move(report))
{
}

SoundRecorder::~SoundRecorder()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_wav)
        m_wav->Stop();
    StopMp3();
}

void SoundRecorder::Start(const std::string& path, const std::string& deviceName)
{
    if (path.size() > kMaxTextLength || deviceName.size() > kMaxTextLength) {
        m_report("Recording path or device name too long (at most 259 bytes); nothing recorded.");
        return;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // A running WAV recording is finished first, so its file gets its sizes.
    if (m_wav) {
        m_wav->Stop();
        m_wav.reset();
    }
    if (IsWavPath(path))
        StartWav(path, deviceName);
    else
        StartMp3(path, deviceName);
}

void SoundRecorder::StartWav(const std::string& path, const std::string& deviceName)
{
    auto recording = std::make_unique<WavRecording>();
    const std::string failure = recording->Start(path, deviceName, m_report);
    if (!failure.empty()) {
        m_report(failure);
        return;
    }
    m_wav = std::move(recording);
}

void SoundRecorder::StartMp3(const std::string& path, const std::string& deviceName)
{
    // One MP3 recording at a time: an earlier one ends before the next begins.
    StopMp3();
    m_mp3StopRequested = std::make_shared<std::atomic<bool>>(false);
    m_mp3Thread = std::thread([this, path, deviceName, stop = m_mp3StopRequested] { RecordMp3(path, deviceName, stop); });
}

void SoundRecorder::RecordMp3(const std::string& path, const std::string& deviceName,
                              const std::shared_ptr<std::atomic<bool>>& stopRequested)
{
    PortAudioSession session;
    const std::optional<int> device =
        session.Ok() && !deviceName.empty() ? FindInputDevice(deviceName, kMp3InputFormat) : std::nullopt;
    if (!device) {
        m_report("Device not found.");
        return;
    }
    const std::string mixerFailure = SelectRecordingLine(*m_mixers, deviceName, {"Stereo"}, 60);
    if (!mixerFailure.empty()) {
        m_report(mixerFailure);
        return;
    }
    std::string error;
    Mp3FileWriter writer;
    if (!writer.Open(path, error)) {
        m_report(error);
        return;
    }
    // The stop request belongs to this recording and is set by the caller, so
    // a stop that comes before recording begins is not lost.
    if (*stopRequested)
        return;
    WaveInput input(kMp3InputFormat);
    if (!input.Start(*device, [&writer](const uint8_t* data, size_t size) { writer.Append(data, size); }, error,
                     m_report)) {
        m_report("Can't open WaveIN Device.");
        return;
    }
    while (!*stopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    input.Stop();
    writer.Finish();
}

void SoundRecorder::StopMp3()
{
    if (m_mp3StopRequested)
        *m_mp3StopRequested = true;
    if (m_mp3Thread.joinable())
        m_mp3Thread.join();
    m_mp3StopRequested.reset();
}

void SoundRecorder::Stop()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_wav) {
        m_wav->Stop();
        m_wav.reset();
        return;
    }
    StopMp3();
}

void SoundRecorder::SelectMicrophone(const std::string& deviceName)
{
    if (deviceName.size() > kMaxTextLength) {
        m_report("Device name too long (at most 259 bytes).");
        return;
    }
    {
        PortAudioSession session;
        if (deviceName.empty() || !session.Ok() || !FindInputDevice(deviceName, kMp3InputFormat)) {
            m_report("Device not found.");
            return;
        }
    }
    const std::string failure = SelectRecordingLine(*m_mixers, deviceName, {"麦克风", "Mic"}, 50);
    if (!failure.empty()) {
        m_report(failure);
        return;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    StopMp3();
}

} // namespace wavcapture
