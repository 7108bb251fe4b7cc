#pragma once
// A connection of its own to the test's session bus, as another program
// would hold: calls wait for their answer while the test's wx loop runs (the
// server answers on it), and received signals are collected.
#include <functional>
#include <string>
#include <vector>

#include <gio/gio.h>

#include "wait_limits.h"

namespace talvix::test {

/// Whether some program owns the client's bus name on the test's session bus.
bool ClientBusNameHasOwner();

struct ReceivedSignal {
    std::string path;
    std::string name;
    std::string args;  ///< the arguments as GLib prints them, e.g. "(1, (true, 'bob'))"
};

class BusClient {
public:
    BusClient();
    ~BusClient();
    BusClient(const BusClient&) = delete;
    BusClient& operator=(const BusClient&) = delete;

    bool Connected() const { return m_connection != nullptr; }
    std::string UniqueName() const;

    /// Calls and waits (pumping the wx loop); null with `error` set when the
    /// call failed. The caller unrefs the reply.
    GVariant* Call(const std::string& path, const char* interface, const char* method, GVariant* arguments,
                   std::string* error = nullptr);
    /// What a call sent without waiting gets: its reply (not owned; null on
    /// a failure) and the failure's message.
    using Answered = std::function<void(GVariant* reply, const std::string& error)>;
    /// Sends a call and returns at once; `answered` runs from Drain (and so
    /// from the waits) when the answer is in, in the order answers arrive.
    void Send(const std::string& path, const char* interface, const char* method, GVariant* arguments,
              Answered answered);
    /// Shorthands for the server's methods: the result code, and an out.
    int CreateInstance(std::string* path);
    int LockServer(bool lock);
    int Advise(const std::string& path, guint32* cookie);
    /// The object's Quit: the result code, and its result in `result`.
    int Quit(const std::string& path, long force, long* result);

    /// Receives the client's events from now on.
    void Subscribe();
    /// Pumps until a signal `name` arrived (true) or time ran out.
    bool WaitForSignal(const std::string& name, int timeoutMs = kSlowWaitMs);
    const std::vector<ReceivedSignal>& Signals() const { return m_signals; }
    /// Takes in the signals that have arrived so far, without waiting.
    void Drain();

    /// Leaves the bus, as a program that ends.
    void Disconnect();

private:
    GDBusConnection* m_connection = nullptr;
    GMainContext* m_context = nullptr;
    guint m_subscription = 0;
    std::vector<ReceivedSignal> m_signals;
};

}  // namespace talvix::test
