#pragma once
// The automation objects of the running client, on the GUI thread: created
// per caller, answering only the connection that created them, and gone with
// that connection together with its sinks and server locks.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "AutomationBus.h"
#include "CTalvixClient.h"
#include "SignalQueue.h"

namespace talvix::automation {

class AutomationServer : public BusReceiver {
public:
    explicit AutomationServer(AutomationBus& bus);
    ~AutomationServer() override;

    void OnCall(GDBusMethodInvocation* invocation) override;
    void OnPeerGone(const std::string& uniqueName) override;

    /// The object behind `path`, or null.
    CTalvixClient* Find(const std::string& path);
    std::size_t ObjectCount() const { return m_objects.size(); }

private:
    struct Object {
        std::string owner;
        std::unique_ptr<CTalvixClient> client;
    };

    void OnFactoryCall(GDBusMethodInvocation* invocation, const char* sender, const char* method, GVariant* arguments);
    /// A call to a browser object ("<object>_b<n>") of the caller's own object.
    bool OnBrowserCall(GDBusMethodInvocation* invocation, const char* sender, const std::string& path,
                       const char* method, GVariant* arguments);
    void OnObjectCall(GDBusMethodInvocation* invocation, Object& object, const char* path, const char* interface,
                      const char* method, GVariant* arguments);

    AutomationBus& m_bus;
    std::uint32_t m_lastId = 0;
    std::map<std::string, Object> m_objects;     // by object path
    std::map<std::string, long> m_serverLocks;   // by caller
    std::shared_ptr<SignalQueue> m_signals;       // every sink's signals, to the bus thread
};

}  // namespace talvix::automation
