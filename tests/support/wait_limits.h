#pragma once
// Limits of the tests' waits for conditions.

namespace talvix::test {

/// How long a test waits for what a web page, a server or another process
/// does. Generous on purpose: on a loaded machine these take many seconds,
/// and a wait ends as soon as its condition holds.
inline constexpr int kSlowWaitMs = 60000;

}  // namespace talvix::test
