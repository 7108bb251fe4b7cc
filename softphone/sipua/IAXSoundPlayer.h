#pragma once
/// The ring tone thread: plays a WAV file again and again while a call rings.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

/// Plays the ring file, pauses 2000 ms, and repeats until stopped or until
/// the call state leaves ringing/calling. Runs detached and ends by itself.
class IAXSoundPlayer {
public:
    /// Starts a detached player for `path`; clears the stop indicator first.
    static void Start(const std::string& path);
    /// Sets the stop indicator; a file in play is finished first.
    static void Stop();
    /// Waits until no player runs (tests, shutdown); false on time-out.
    static bool WaitIdle(int timeoutMs);
    /// How many times a file was played to its end (tests).
    static int PlayCount();

private:
    explicit IAXSoundPlayer(std::string path) : m_path(std::move(path)) {}
    void Body();
    /// Plays the file synchronously; false when it cannot be played.
    bool PlayFile();

    std::string m_path;
};
