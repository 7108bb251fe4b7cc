#pragma once
// Periodic timers, the debug log and the trace of the telephony libraries.
#include <cstdarg>

extern "C" {

/// Calls `callback` on a thread of its own every `periodMs` milliseconds
/// (the first call one period after the start). The timer's identity (above
/// 0), or -1 when no thread could be started or the period is 0.
int _kvCreateTimer(unsigned periodMs, void (*callback)());

/// Stops timer `id` and joins its thread (a call running now ends first).
/// Unknown identities are ignored. Not to be called from the timer's callback.
void _kvDestroyTimer(int id);

/// A debug-log line from a printf format, to the trace sink.
void kvLogDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// A trace line at `level` to the trace sink; `handle` names the caller and
/// may be null.
void KVTrace(const char* handle, int level, const char* text);
}

namespace talvix {

/// The environment variable naming the trace sink: unset or empty, off;
/// "stderr", standard error; anything else, a file appended to.
inline constexpr const char* kTraceSinkVariable = "TALVIX_TRACE";

}  // namespace talvix
