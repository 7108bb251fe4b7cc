// User agent log: stderr plus a short in-memory tail.
#include "UaLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>

namespace sipua {

namespace {
// Prints lines up to the current level to stderr and keeps the latest 200 in memory for
// RecentUaLog. The level is atomic and read without a lock; the mutex in the tail guards only the
// lines.
std::atomic<int> g_level{3};

struct Tail {
    std::mutex lock;
    std::deque<std::string> lines;
};

// Built on first use, so logging works even while other static objects are being constructed.
Tail& GetTail()
{
    static Tail tail;
    return tail;
}
} // namespace

void SetUaLogLevel(int level)
{
    g_level = level;
}

void UaLog(int level, const char* fmt, ...)
{
    if (level > g_level)
        return;
    // Longer messages are cut to 1023 characters, in both outputs.
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    std::fprintf(stderr, "sipagent %s\n", buf);
    Tail& t = GetTail();
    std::lock_guard<std::mutex> guard(t.lock);
    t.lines.emplace_back(buf);
    if (t.lines.size() > 200)
        t.lines.pop_front();
}

std::vector<std::string> RecentUaLog()
{
    Tail& t = GetTail();
    std::lock_guard<std::mutex> guard(t.lock);
    return {t.lines.begin(), t.lines.end()};
}

void ClearUaLog()
{
    Tail& t = GetTail();
    std::lock_guard<std::mutex> guard(t.lock);
    t.lines.clear();
}

} // namespace sipua
