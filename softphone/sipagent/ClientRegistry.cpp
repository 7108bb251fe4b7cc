// Registered clients and the watchdogs that look for the host program.
#include "ClientRegistry.h"

#include "AgentLog.h"
#include "CommandServer.h"
#include "ProcessScan.h"

#include <cstdio>

namespace sipagent {

ClientRegistry& ClientRegistry::Instance()
{
    // Built on first use; its destructor runs at process exit and joins the watchdogs.
    static ClientRegistry registry;
    return registry;
}

ClientRegistry::ClientRegistry() : m_isHostRunning(IsTalvixRunning), m_onHostGone(CloseCommandConnection)
{
}

ClientRegistry::~ClientRegistry()
{
    // Destroying a std::thread that is still joinable would terminate the process.
    StopWatchdogs();
}

bool ClientRegistry::RegisterClient(const std::string& address, int port)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The duplicate test and the insertion share one lock, so two callers cannot both add the
        // same client.
        for (const auto& c : m_clients) {
            if (c.port == port && c.address == address)
                return false;
        }
        m_clients.push_back({address, port, std::string(), std::time(nullptr)});
    }
    WriteLog("... 登记客户端 : " + address + ":" + std::to_string(port) + "  \n");
    // Called after the guard's scope has ended, because StartWatchdog takes the same non-recursive
    // mutex.
    StartWatchdog();
    return true;
}

int ClientRegistry::Count() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_clients.size());
}

std::vector<RegisteredClient> ClientRegistry::Clients() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_clients;
}

void ClientRegistry::SetHostCheck(std::function<bool()> isHostRunning, std::function<void()> onHostGone)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_isHostRunning = std::move(isHostRunning);
    m_onHostGone = std::move(onHostGone);
}

void ClientRegistry::StartWatchdog()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Without this test, a thread could be added after StopWatchdogs has taken the list, and that
    // call would not join it.
    if (m_stopping)
        return;
    m_watchdogs.emplace_back([this] { Check_TALVIX_Exist(); });
}

void ClientRegistry::Check_TALVIX_Exist()
{
    std::function<bool()> isHostRunning;
    std::function<void()> onHostGone;
    {
        // Copies let the callbacks run without the lock held. A later SetHostCheck does not reach
        // watchdogs that are already running.
        std::lock_guard<std::mutex> guard(m_lock);
        isHostRunning = m_isHostRunning;
        onHostGone = m_onHostGone;
    }
    // The first look is at once: a client registered while no host runs
    // ends the connection straight away.
    while (isHostRunning()) {
        std::unique_lock<std::mutex> guard(m_lock);
        // True means a stop was requested, and the thread ends without calling onHostGone. A
        // timeout gives false and leads to the next look at the host.
        if (m_wake.wait_for(guard, m_interval, [this] { return m_stopping; }))
            return;
    }
    WriteLog("【sipagent】程序超时退出\n\n");
    onHostGone();
    std::fputs("Check_TALVIX_Exist----\n", stderr);
}

void ClientRegistry::StopWatchdogs()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
        // The threads are moved out so that the joins run without the lock; a watchdog must retake
        // it to leave its wait, and holding it here would deadlock.
        threads.swap(m_watchdogs);
    }
    m_wake.notify_all();
    for (auto& t : threads) {
        if (t.joinable())
            t.join();
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // Lowered again so that clients registered later get watchdogs.
    m_stopping = false;
}

void ClientRegistry::Clear()
{
    StopWatchdogs();
    std::lock_guard<std::mutex> guard(m_lock);
    m_clients.clear();
}

}  // namespace sipagent
