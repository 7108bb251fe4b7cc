#pragma once
// The sound recorder: a WAV recording (8 kHz 8-bit mono) when the path
// contains "wav", else an MP3 recording on a thread of its own from the
// device's "Stereo" mixer line. Failures go to a reporter as their texts.
#include "RecordMixer.h"
#include "WavFileWriter.h"
#include "WaveInput.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace wavcapture {

/// Longest path or device name the recorder takes (its buffers held 260
/// bytes with the terminating zero); longer ones are refused, never cut.
constexpr size_t kMaxTextLength = 259;

/// True when `path` makes a WAV recording: longer than 3 bytes and holding
/// "wav" anywhere (case-sensitive).
bool IsWavPath(const std::string& path);

class SoundRecorder {
public:
    using Reporter = std::function<void(const std::string& text)>;

    SoundRecorder(std::unique_ptr<MixerOpener> mixers, Reporter report);
    ~SoundRecorder();
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;

    void Start(const std::string& path, const std::string& deviceName);
    void Stop();
    /// Makes the device's microphone line the recording source at volume 50.
    void SelectMicrophone(const std::string& deviceName);

private:
    class WavRecording;
    void StartWav(const std::string& path, const std::string& deviceName);
    void StartMp3(const std::string& path, const std::string& deviceName);
    void RecordMp3(const std::string& path, const std::string& deviceName,
                   const std::shared_ptr<std::atomic<bool>>& stopRequested);
    void StopMp3();

    std::unique_ptr<MixerOpener> m_mixers;
    Reporter m_report;
    std::mutex m_lock;
    std::unique_ptr<WavRecording> m_wav;
    std::thread m_mp3Thread;
    std::shared_ptr<std::atomic<bool>> m_mp3StopRequested;
};

} // namespace wavcapture
