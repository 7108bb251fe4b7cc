#pragma once
// How long the real client's automation bus takes to answer while it is busy:
// a caller on a connection of its own asks again as soon as it has an answer.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <gio/gio.h>

#include "AutomationInterfaceXml.h"

namespace talvix::test {

class BusProbe {
public:
    struct Answers {
        int calls = 0;         ///< calls answered
        int failed = 0;        ///< calls that got an error, or none in time
        double worstMs = 0;    ///< longest round trip
    };

    /// Starts asking (IsLoggedIn, on an object of the probe's own).
    BusProbe() : m_thread([this] { Run(); }) {}
    ~BusProbe() { Stop(); }
    BusProbe(const BusProbe&) = delete;
    BusProbe& operator=(const BusProbe&) = delete;

    /// Stops asking once the call under way is answered; what it saw.
    Answers Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        return m_answers;
    }
    /// Calls answered so far.
    int Calls() const { return m_calls; }

private:
    void Run() {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        GDBusConnection* connection =
            address ? g_dbus_connection_new_for_address_sync(
                          address,
                          GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                               G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                          nullptr, nullptr, nullptr)
                    : nullptr;
        if (!connection) {
            ++m_answers.failed;
            return;
        }
        std::string path;
        if (GVariant* reply = Call(connection, automation::kRootPath, automation::kFactoryInterface, "CreateInstance")) {
            gint32 hr = 0;
            const gchar* object = nullptr;
            g_variant_get(reply, "(i&o)", &hr, &object);
            if (hr == 0 && object) path = object;
            g_variant_unref(reply);
        }
        if (path.empty()) ++m_answers.failed;
        while (!path.empty() && !m_stop) {
            const auto start = std::chrono::steady_clock::now();
            GVariant* reply = Call(connection, path.c_str(), automation::kClientInterface, "IsLoggedIn");
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (!reply) {
                ++m_answers.failed;
                break;
            }
            g_variant_unref(reply);
            ++m_answers.calls;
            ++m_calls;
            m_answers.worstMs = std::max(m_answers.worstMs, ms);
        }
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
    }

    static GVariant* Call(GDBusConnection* connection, const char* path, const char* interface, const char* method) {
        return g_dbus_connection_call_sync(connection, automation::kBusName, path, interface, method, nullptr, nullptr,
                                           G_DBUS_CALL_FLAGS_NONE, 60000, nullptr, nullptr);
    }

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_calls{0};
    Answers m_answers;  // the probe's thread's until it ends
    std::thread m_thread;
};

}  // namespace talvix::test
