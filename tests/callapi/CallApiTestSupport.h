#pragma once
// Test support of the phone API library: a listener on 127.0.0.1:8889 that
// stands in for the softphone and records every frame, and a copy of the
// library loaded from a folder of its own.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "wait_limits.h"

namespace callapi::test {

/// One frame as the listener received it.
struct Received {
    int kind = 0;
    int code = 0;
    uint32_t sequence = 0;
    std::string body;
    std::chrono::steady_clock::time_point when;
};

/// Listens on 127.0.0.1:8889, accepts one client and records its frames.
class TestListener {
public:
    TestListener();
    ~TestListener();
    TestListener(const TestListener&) = delete;
    TestListener& operator=(const TestListener&) = delete;

    bool Listening() const { return m_listen >= 0; }
    /// Waits for the client to connect.
    bool WaitClient(int timeoutMs = talvix::test::kSlowWaitMs);
    /// When the listener accepted the client.
    std::chrono::steady_clock::time_point ConnectedAt();
    /// Waits for the next command frame (kind 1) after the last one taken,
    /// leaving out keep-alive frames and "options\5". Its body, or "<none>".
    std::string NextCommand(int timeoutMs = talvix::test::kSlowWaitMs);
    /// True when no further command (keep-alives left out) arrives within `ms`.
    bool NoCommandFor(int ms);
    /// Every frame so far.
    std::vector<Received> Frames();
    /// Waits until the client has closed the connection.
    bool WaitClosed(int timeoutMs = talvix::test::kSlowWaitMs);
    /// Writes raw bytes to the client.
    bool Write(const std::string& bytes);
    /// An event or state frame as the softphone writes it.
    static std::string EventFrame(int code, const std::string& text);
    static std::string StateFrame(int state);
    /// Drops the client's connection.
    void CloseClient();

private:
    void Run();

    int m_listen = -1;
    int m_client = -1;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Received> m_frames;
    size_t m_taken = 0;
    bool m_connected = false;
    std::chrono::steady_clock::time_point m_connectedAt;
    bool m_closed = false;
    bool m_stop = false;
};

/// A copy of libcallapi.so in a fresh folder (without a softphone beside it,
/// unless one is put there), loaded with dlopen.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const std::string& softphone = std::string());
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool Loaded() const { return m_handle != nullptr; }
    void* Symbol(const char* name) const;
    template <typename F>
    F Get(const char* name) const
    {
        return reinterpret_cast<F>(Symbol(name));
    }
    /// Unloads; true when the library is really gone from the process.
    bool Unload();

private:
    std::string m_dir;
    std::string m_path;
    void* m_handle = nullptr;
};

}  // namespace callapi::test
