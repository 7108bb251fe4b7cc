#pragma once
// The automation objects of the running client, on the GUI thread: created
// per caller, answering only the connection that created them, and gone with
// that connection together with its sinks and server locks.
#include <cstdint>
#include <future>
#include <list>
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

    /// While the client starts (its main window is not built yet, a start-up
    /// box may be up) calls on the client's interface and on browsers are
    /// refused; the factory and an object's own methods are served.
    void SetStarting(bool starting) { m_starting = starting; }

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
    /// Answers a state check once its web-service call, made on a thread of
    /// its own, is done: meanwhile the GUI thread serves other calls, and the
    /// answer needs nothing of the object that asked.
    void AnswerBatchStateLater(GDBusMethodInvocation* invocation, GVariant* arguments);

    AutomationBus& m_bus;
    std::uint32_t m_lastId = 0;
    std::map<std::string, Object> m_objects;     // by object path
    std::map<std::string, long> m_serverLocks;   // by caller
    std::shared_ptr<SignalQueue> m_signals;       // every sink's signals, to the bus thread
    bool m_starting = false;
    std::list<std::future<void>> m_calls;         // web-service calls under way, waited for on destruction
};

}  // namespace talvix::automation
