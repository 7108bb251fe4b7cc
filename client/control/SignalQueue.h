#pragma once
// Event signals on their way from the thread that raised them to the bus
// thread, which builds and writes them in the order they were queued. The
// raising thread only appends the arguments to a buffer that keeps its room
// (no allocation per event); a burst wakes the bus thread once.
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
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

/// How an argument was written down.
enum class SignalArgKind : unsigned char { kNumber, kNullText, kText };

/// Signals written down: each its target, its name (a literal) and its
/// arguments, numbers ("i") and texts ("(bs)").
class SignalBatch {
public:
    template <class... Args>
    void Append(const std::shared_ptr<const SignalTarget>& target, const char* name, const Args&... args) {
        m_targets.push_back(target);
        Put(name);
        Put(static_cast<unsigned char>(sizeof...(args)));
        (Put(args), ...);
    }
    bool Empty() const { return m_targets.empty(); }
    /// Builds and writes every signal in order, then empties (keeping the room).
    void EmitAll();
    void Swap(SignalBatch& other) {
        m_targets.swap(other.m_targets);
        m_bytes.swap(other.m_bytes);
    }

private:
    template <class T>
    void PutRaw(const T& value) {
        const std::size_t at = m_bytes.size();
        m_bytes.resize(at + sizeof(T));
        std::memcpy(m_bytes.data() + at, &value, sizeof(T));
    }
    void Put(const char* name) { PutRaw(name); }
    void Put(unsigned char count) { PutRaw(count); }
    void Put(long number) {
        PutRaw(SignalArgKind::kNumber);
        PutRaw(static_cast<gint32>(number));
    }
    void Put(const comlite::BStr& text);

    std::vector<std::shared_ptr<const SignalTarget>> m_targets;
    std::vector<unsigned char> m_bytes;
};

class SignalQueue {
public:
    /// Signals are written on the thread that runs `emitter`.
    explicit SignalQueue(GMainContext* emitter);
    ~SignalQueue();
    SignalQueue(const SignalQueue&) = delete;
    SignalQueue& operator=(const SignalQueue&) = delete;

    template <class... Args>
    void Push(const std::shared_ptr<const SignalTarget>& target, const char* name, const Args&... args) {
        bool wake;
        {
            std::lock_guard<std::mutex> lock(Mutex());
            // Only the first of a burst wakes the bus thread, and only when it
            // is not looking for signals by itself; the rest ride along.
            wake = Pending().Empty() && !BusThreadPolls();
            Pending().Append(target, name, args...);
        }
        if (wake) g_main_context_wakeup(m_emitter);
    }

private:
    std::mutex& Mutex();
    SignalBatch& Pending();
    bool BusThreadPolls();  // under the mutex

    GMainContext* m_emitter;
    GSource* m_source;  // holds the waiting signals
};

}  // namespace talvix::automation
