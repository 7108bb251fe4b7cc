#pragma once
// A full disk for the test process: while it lives, no file grows beyond
// `bytes` (writes past it fail with EFBIG, as they would with ENOSPC, instead
// of raising SIGXFSZ). Process-wide: keep it above what the test's own
// records and logs may reach.
#include <sys/resource.h>

#include <csignal>

namespace talvix::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
};

}  // namespace talvix::test
