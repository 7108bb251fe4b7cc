#pragma once
// Sinks connected to an event source, each known by the cookie it was given.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace comlite {

template <class Sink>
class ConnectionPoint {
public:
    /// Connects `sink` and answers its cookie (never 0).
    std::uint32_t Advise(std::shared_ptr<Sink> sink) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::uint32_t cookie = ++m_lastCookie;
        m_sinks.emplace(cookie, std::move(sink));
        return cookie;
    }

    /// Disconnects the sink of `cookie`; false when no sink has it.
    bool Unadvise(std::uint32_t cookie) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sinks.erase(cookie) > 0;
    }

    std::size_t Count() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sinks.size();
    }

    /// Calls `call(sink)` for every sink connected when firing starts. The
    /// sinks are copied under the lock and called outside it, so a sink may
    /// advise or unadvise (itself or another) from inside its call.
    template <class Call>
    void Fire(Call&& call) const {
        std::vector<std::shared_ptr<Sink>> sinks;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            sinks.reserve(m_sinks.size());
            for (const auto& entry : m_sinks) sinks.push_back(entry.second);
        }
        for (const auto& sink : sinks) call(*sink);
    }

private:
    mutable std::mutex m_mutex;
    std::uint32_t m_lastCookie = 0;
    std::map<std::uint32_t, std::shared_ptr<Sink>> m_sinks;
};

}  // namespace comlite
