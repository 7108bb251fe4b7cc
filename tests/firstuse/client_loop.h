#pragma once
// A client process reached over the session bus from a test: whether its
// start-up is over and its event loop answers, asked on the client's own
// connection (a second client owns no well-known name).
#include <string>
#include <vector>

#include <gio/gio.h>
#include <sys/types.h>

namespace talvix::test {

/// The test's own connection to the session bus.
class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool Connected() const { return m_connection != nullptr; }

    /// A call that waits at most a few seconds; null when it failed. The caller unrefs.
    GVariant* Call(const std::string& destination, const std::string& path, const char* interface,
                   const char* method, GVariant* arguments, const GVariantType* replyType);
    GVariant* CallBus(const char* method, GVariant* arguments, const GVariantType* replyType);

    bool HasOwner(const char* name);
    /// The unique names of the connections process `pid` holds.
    std::vector<std::string> NamesOf(pid_t pid);

private:
    GDBusConnection* m_connection = nullptr;
};

/// A client's automation server: each answer is given from its event loop.
class ClientLoop {
public:
    ClientLoop(SessionBus& bus, pid_t pid) : m_bus(bus), m_pid(pid) {}

    /// True once the client serves a call on an object, i.e. its start-up is over.
    bool StartUpOver();
    /// One round through the client's event loop.
    bool Answers();

private:
    void Find();

    SessionBus& m_bus;
    pid_t m_pid;
    std::string m_name;
    std::string m_object;
};

}  // namespace talvix::test
