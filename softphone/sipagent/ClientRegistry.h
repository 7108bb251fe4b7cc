#pragma once
// Registered clients of the softphone, each watched by a thread that ends the
// command connection when the host program is gone.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sipagent {

/// One registration of "RegClientHander".
struct RegisteredClient {
    std::string address;
    int port = 0;
    std::string extra;   // stays empty
    std::time_t registered = 0;
};

/// The list of registered clients and their watchdogs.
class ClientRegistry {
public:
    static ClientRegistry& Instance();
    ~ClientRegistry();

    /// Adds a client unless one with the same address and port is there, and
    /// starts its watchdog. Answers whether it was added.
    bool RegisterClient(const std::string& address, int port);
    int Count() const;
    std::vector<RegisteredClient> Clients() const;

    /// Ends and joins every watchdog (process end, tests).
    void StopWatchdogs();
    /// Ends the watchdogs and forgets every client (tests).
    void Clear();

    /// What the watchdogs ask and what they do when the host is gone
    /// (tests replace them; the defaults are IsTalvixRunning and
    /// CloseCommandConnection).
    void SetHostCheck(std::function<bool()> isHostRunning, std::function<void()> onHostGone);
    void SetInterval(std::chrono::milliseconds interval) { m_interval = interval; }

private:
    ClientRegistry();
    void StartWatchdog();
    /// The watchdog thread's body.
    void Check_TALVIX_Exist();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::vector<RegisteredClient> m_clients;
    std::vector<std::thread> m_watchdogs;
    std::function<bool()> m_isHostRunning;
    std::function<void()> m_onHostGone;
    std::chrono::milliseconds m_interval{2000};
};

}  // namespace sipagent
