#pragma once
// Event signals on their way from the thread that raised them to the bus
// thread, which builds and writes them in the order they were queued. The
// raising thread only copies the arguments; the first signal of a burst
// wakes the bus thread, the rest ride along until it finds the queue empty.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <gio/gio.h>

#include <BStr.h>

namespace talvix::automation {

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

/// One argument of an event signal: a number ("i") or a text that may be
/// null ("(bs)").
using SignalArg = std::variant<gint32, comlite::BStr>;

inline SignalArg ToSignalArg(long number) { return static_cast<gint32>(number); }
inline SignalArg ToSignalArg(const comlite::BStr& text) { return text; }

/// An event signal written down: its target, its name (a literal) and its
/// arguments.
struct EventSignal {
    std::shared_ptr<const SignalTarget> target;
    const char* name;
    std::vector<SignalArg> args;
};

template <class... Args>
EventSignal MakeEventSignal(const std::shared_ptr<const SignalTarget>& target, const char* name,
                            const Args&... args) {
    return EventSignal{target, name, {ToSignalArg(args)...}};
}

/// Builds `signal`'s message and writes it to its target.
void Emit(const EventSignal& signal);

class SignalQueue {
public:
    /// Signals are written on the thread that runs `emitter`.
    explicit SignalQueue(GMainContext* emitter);
    ~SignalQueue();
    SignalQueue(const SignalQueue&) = delete;
    SignalQueue& operator=(const SignalQueue&) = delete;

    /// Any thread: queues `signal` behind those queued before it.
    void Push(EventSignal signal);

private:
    struct Waiting;

    GMainContext* m_emitter;
    std::shared_ptr<Waiting> m_waiting;
    GSource* m_wake;  // made ready when a signal arrives and the bus thread is asleep
};

}  // namespace talvix::automation
