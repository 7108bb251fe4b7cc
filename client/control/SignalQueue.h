#pragma once
// Event signals on their way from the thread that raised them to the bus
// thread, which builds and writes them in the order they were queued. The
// raising thread only copies the arguments; a burst wakes the bus thread once.
#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include <gio/gio.h>

#include <BStr.h>

namespace talvix::automation {

/// One argument of an event signal: a number ("i") or a text ("(bs)").
struct SignalArg {
    void Set(long value) { number = static_cast<gint32>(value); }
    void Set(const comlite::BStr& value) {
        isText = true;
        text = value;
    }
    bool isText = false;
    gint32 number = 0;
    comlite::BStr text;
};

/// Where a sink's signals go: the advising connection alone (unicast).
struct SignalTarget {
    SignalTarget(GDBusConnection* connection, std::string destination, std::string objectPath);
    ~SignalTarget();
    SignalTarget(const SignalTarget&) = delete;
    SignalTarget& operator=(const SignalTarget&) = delete;

    GDBusConnection* connection;
    std::string destination;
    std::string objectPath;
};

struct PendingSignal {
    std::shared_ptr<const SignalTarget> target;
    const char* name = nullptr;  // a literal
    std::array<SignalArg, 4> args;
    std::size_t count = 0;
};

/// Builds the signal's arguments and writes it on the caller's thread.
void EmitNow(const PendingSignal& signal);

class SignalQueue {
public:
    /// Signals are written on the thread that runs `emitter`.
    explicit SignalQueue(GMainContext* emitter);
    ~SignalQueue();
    SignalQueue(const SignalQueue&) = delete;
    SignalQueue& operator=(const SignalQueue&) = delete;

    void Push(PendingSignal&& signal);

private:
    GMainContext* m_emitter;
    GSource* m_source;  // holds the waiting signals
};

}  // namespace talvix::automation
