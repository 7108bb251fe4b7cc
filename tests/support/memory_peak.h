#pragma once
// How far the memory a test process holds grew while a piece of work ran.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace talvix::test {

#if defined(__SANITIZE_ADDRESS__)

/// How far the memory this process holds grew past where it stood when made.
/// AddressSanitizer keeps freed blocks in a quarantine of its own (256 MB)
/// and adds shadow and red zones, so resident memory there says nothing of
/// ours: the heap still in use is sampled instead.
class MemoryPeak {
public:
    MemoryPeak() : m_start(__sanitizer_get_current_allocated_bytes()), m_peak(m_start) {
        m_sampler = std::thread([this] {
            while (!m_stop) {
                const size_t now = __sanitizer_get_current_allocated_bytes();
                if (now > m_peak) m_peak = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~MemoryPeak() {
        m_stop = true;
        m_sampler.join();
    }
    double GrowthMb() const { return (static_cast<double>(m_peak) - static_cast<double>(m_start)) / (1024.0 * 1024.0); }

private:
    const size_t m_start;
    std::atomic<size_t> m_peak;
    std::atomic<bool> m_stop{false};
    std::thread m_sampler;
};
#else
/// How far the peak resident memory (VmHWM) of this process grew past where
/// it stood when made (the peak is reset to now then).
class MemoryPeak {
public:
    MemoryPeak() {
        std::ofstream("/proc/self/clear_refs") << "5";
        m_start = PeakMb();
    }
    double GrowthMb() const { return PeakMb() - m_start; }

private:
    static double PeakMb() {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
        return 0;
    }
    double m_start = 0;
};
#endif

}  // namespace talvix::test
