#pragma once
// A clock ahead of or behind the real one for the programs a test starts
// while this object lives (libfaketime preloaded into them); the test's own
// clock, and that of programs started after, stay real.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace talvix::test {

/// The file a stepped clock is read from (libfaketime's "+N" / "-N" form).
struct ClockFile {
    std::string path;
};

/// Sets the preload of libfaketime and its offset (e.g. "+300", "-300") in
/// this process's environment, which children inherit; puts back what was
/// there when it ends.
class ChildClock {
public:
    ChildClock(const char* fakeTimeLibrary, const std::string& offset) {
        Preload(fakeTimeLibrary);
        Set("FAKETIME", offset);
    }
    /// A clock read from `file` at each look, which the test rewrites to
    /// step the clock of a program that runs.
    ChildClock(const char* fakeTimeLibrary, const ClockFile& file) {
        Preload(fakeTimeLibrary);
        Set("FAKETIME_TIMESTAMP_FILE", file.path);
        Set("FAKETIME_NO_CACHE", "1");
    }
    ~ChildClock() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    ChildClock(const ChildClock&) = delete;
    ChildClock& operator=(const ChildClock&) = delete;

private:
    void Preload(const char* fakeTimeLibrary) {
        Set("LD_PRELOAD", fakeTimeLibrary);
        // Only the wall clock moves: timeouts and waits keep their length.
        Set("FAKETIME_DONT_FAKE_MONOTONIC", "1");
#if defined(__SANITIZE_ADDRESS__)
        // A sanitized child refuses to start when a preloaded library comes
        // before the sanitizer's runtime in its library list. libfaketime
        // replaces no allocation function, only clock reads, which it passes
        // on to the runtime's own, so the order is harmless here.
        const char* options = std::getenv("ASAN_OPTIONS");
        Set("ASAN_OPTIONS", std::string(options ? options : "") + ":verify_asan_link_order=0");
#endif
    }

    void Set(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

}  // namespace talvix::test
