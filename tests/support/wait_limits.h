#pragma once
// Limits of the tests' waits for conditions.

namespace talvix::test {

/// How long a test waits for what a web page, a server or another process
/// does. Generous on purpose: on a loaded machine these take many seconds,
/// and a wait ends as soon as its condition holds.
inline constexpr int kSlowWaitMs = 60000;

// Which sanitizer this build runs under (GCC names it by a macro, clang by a feature).
#if defined(__SANITIZE_THREAD__)
#define TALVIX_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TALVIX_TEST_TSAN 1
#endif
#endif
#if defined(TALVIX_TEST_TSAN) || defined(__SANITIZE_ADDRESS__)
#define TALVIX_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALVIX_TEST_SANITIZED 1
#endif
#endif

/// How many times longer work bound by our own code's speed takes in this
/// build: ThreadSanitizer checks every memory access, about ten times the
/// cost (a wait for megabytes our parser reads byte by byte, not for a peer).
#if defined(TALVIX_TEST_TSAN)
inline constexpr int kOwnCodeSlowdown = 10;
#else
inline constexpr int kOwnCodeSlowdown = 1;
#endif

/// How many times longer a wait may take in a sanitized build, whose code
/// runs several times slower; the same factor as the test programs' own
/// time limits there (cmake/TalvixTesting.cmake). For the waits on the
/// client's own bulk work (tens of megabytes parsed, thousands of stanzas),
/// which the instrumentation slows the most.
#if defined(TALVIX_TEST_SANITIZED)
inline constexpr int kSanitizerSlowdown = 3;
#else
inline constexpr int kSanitizerSlowdown = 1;
#endif

/// How many times a limit on the GUI thread's longest stall or CPU time
/// grows in a sanitized build: such limits are bound by our own code's speed
/// under the instrumentation, so they scale as the waits and time-outs do.
inline constexpr int kStallLimitScale = kSanitizerSlowdown * kOwnCodeSlowdown;

/// How many times a limit on the growth of resident memory grows in a
/// sanitized build: the sanitizers' shadow of the memory the program touches
/// and their allocators (which hold freed blocks back a while) count in it.
#if defined(TALVIX_TEST_SANITIZED)
inline constexpr int kMemoryLimitScale = 4;
#else
inline constexpr int kMemoryLimitScale = 1;
#endif

}  // namespace talvix::test
