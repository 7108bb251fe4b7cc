#include "AutomationServer.h"

#include <cstring>

#include <wx/app.h>

#include "AutomationInterfaceXml.h"
#include "AutomationMethods.h"
#include "AutomationBrowserCtrl.h"
#include "BatchStateCall.h"
#include "DBusEventSink.h"
#include "GVariantArgs.h"
#include "TalvixModule.h"

namespace talvix::automation {
namespace {

constexpr char kUnknownObject[] = "org.freedesktop.DBus.Error.UnknownObject";
constexpr char kUnknownMethod[] = "org.freedesktop.DBus.Error.UnknownMethod";
constexpr char kStarting[] = "org.talvix.Client.Error.Starting";
constexpr char kStartingText[] = "The client is still starting; call again once its main window is there.";

}  // namespace

AutomationServer::AutomationServer(AutomationBus& bus) : m_bus(bus) {}

AutomationServer::~AutomationServer() {
    // Each call ends by its own deadline; none may outlive the server.
    m_calls.clear();
    for (auto& [caller, count] : m_serverLocks) {
        for (; count > 0; --count) _Module.Unlock();
    }
}

CTalvixClient* AutomationServer::Find(const std::string& path) {
    const auto found = m_objects.find(path);
    return found == m_objects.end() ? nullptr : found->second.client.get();
}

void AutomationServer::OnCall(GDBusMethodInvocation* invocation) {
    const char* sender = g_dbus_method_invocation_get_sender(invocation);
    const char* path = g_dbus_method_invocation_get_object_path(invocation);
    const char* interface = g_dbus_method_invocation_get_interface_name(invocation);
    const char* method = g_dbus_method_invocation_get_method_name(invocation);
    GVariant* arguments = g_dbus_method_invocation_get_parameters(invocation);
    if (std::strcmp(path, kRootPath) == 0) {
        OnFactoryCall(invocation, sender ? sender : "", method, arguments);
        return;
    }
    if (OnBrowserCall(invocation, sender, path, method, arguments)) return;
    const auto found = m_objects.find(path);
    // Another caller's object is as unknown as one that never existed.
    if (found == m_objects.end() || !sender || found->second.owner != sender) {
        g_dbus_method_invocation_return_dbus_error(invocation, kUnknownObject, "No such automation object.");
        return;
    }
    if (m_starting && std::strcmp(interface, kObjectInterface) != 0) {
        g_dbus_method_invocation_return_dbus_error(invocation, kStarting, kStartingText);
        return;
    }
    OnObjectCall(invocation, found->second, path, interface, method, arguments);
}

bool AutomationServer::OnBrowserCall(GDBusMethodInvocation* invocation, const char* sender, const std::string& path,
                                     const char* method, GVariant* arguments) {
    const size_t mark = path.rfind(kBrowserMark);
    if (mark == std::string::npos || mark <= std::strlen(kRootPath)) return false;
    const auto owner = m_objects.find(path.substr(0, mark));
    AutomationBrowserCtrl* browser = owner != m_objects.end() && sender && owner->second.owner == sender
                                         ? owner->second.client->FindBrowser(path)
                                         : nullptr;
    if (!browser) {
        g_dbus_method_invocation_return_dbus_error(invocation, kUnknownObject, "No such browser object.");
        return true;
    }
    if (m_starting) {
        g_dbus_method_invocation_return_dbus_error(invocation, kStarting, kStartingText);
        return true;
    }
    if (std::strcmp(method, "Navigate") == 0) {
        const comlite::BStr url = TextArgument(arguments, 0);
        const comlite::HRESULT hr = url ? browser->Navigate(*url) : comlite::E_INVALIDARG;
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(i)", hr));
    } else if (std::strcmp(method, "LocationURL") == 0) {
        wxString url;
        const comlite::HRESULT hr = browser->LocationURL(&url);
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(i@(bs))", hr, TextValue(hr == comlite::S_OK ? comlite::BStr(url) : comlite::BStr())));
    } else {
        // Release
        owner->second.client->ReleaseBrowser(path);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(i)", comlite::S_OK));
    }
    return true;
}

void AutomationServer::OnFactoryCall(GDBusMethodInvocation* invocation, const char* sender, const char* method,
                                     GVariant* arguments) {
    if (std::strcmp(method, "CreateInstance") == 0) {
        const std::string path = std::string(kRootPath) + "/" + std::to_string(++m_lastId);
        m_objects[path] = Object{sender, std::make_unique<CTalvixClient>()};
        m_objects[path].client->SetObjectPath(path);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(io)", comlite::S_OK, path.c_str()));
        return;
    }
    if (std::strcmp(method, "LockServer") == 0) {
        gboolean lock = FALSE;
        g_variant_get(arguments, "(b)", &lock);
        comlite::HRESULT hr = comlite::S_OK;
        if (lock) {
            _Module.Lock();
            ++m_serverLocks[sender];
        } else if (m_serverLocks[sender] > 0) {
            // A caller releases only the locks it took.
            --m_serverLocks[sender];
            _Module.Unlock();
        } else {
            hr = comlite::E_FAIL;
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(i)", hr));
        return;
    }
    g_dbus_method_invocation_return_dbus_error(invocation, kUnknownMethod, method);
}

void AutomationServer::OnObjectCall(GDBusMethodInvocation* invocation, Object& object, const char* path,
                                    const char* interface, const char* method, GVariant* arguments) {
    if (std::strcmp(interface, kObjectInterface) == 0) {
        if (std::strcmp(method, "Advise") == 0) {
            if (!m_signals) m_signals = std::make_shared<SignalQueue>(m_bus.Context());
            const std::uint32_t cookie = object.client->Events().Advise(
                std::make_shared<DBusEventSink>(m_bus.Connection(), object.owner, path, m_signals));
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(iu)", comlite::S_OK, cookie));
        } else if (std::strcmp(method, "Unadvise") == 0) {
            guint32 cookie = 0;
            g_variant_get(arguments, "(u)", &cookie);
            const bool known = object.client->Events().Unadvise(cookie);
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(i)", known ? comlite::S_OK : comlite::CONNECT_E_NOCONNECTION));
        } else {
            // Release
            m_objects.erase(path);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(i)", comlite::S_OK));
        }
        return;
    }
    if (std::strcmp(method, "GetBatchState") == 0) {
        AnswerBatchStateLater(invocation, arguments);
        return;
    }
    GVariant* reply = CallClientMethod(*object.client, method, arguments);
    if (!reply) {
        g_dbus_method_invocation_return_dbus_error(invocation, kUnknownMethod, method);
        return;
    }
    g_dbus_method_invocation_return_value(invocation, reply);
}

void AutomationServer::AnswerBatchStateLater(GDBusMethodInvocation* invocation, GVariant* arguments) {
    m_calls.remove_if([](const std::future<void>& call) {
        return call.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    auto call = std::make_shared<hostmsg::BatchStateCall>(comlite::TextOf(TextArgument(arguments, 0)));
    m_calls.push_back(std::async(std::launch::async, [call, invocation] {
        call->Send();
        const auto answer = [call, invocation] {
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(i@(bs))", comlite::S_OK, TextValue(comlite::BStr(call->State()))));
        };
        // The answer is read on the GUI thread, which logs a failure; a host
        // without an application answers from here.
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            app->CallAfter(answer);
        else
            answer();
    }));
}

void AutomationServer::OnPeerGone(const std::string& uniqueName) {
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        it = it->second.owner == uniqueName ? m_objects.erase(it) : std::next(it);
    }
    const auto locks = m_serverLocks.find(uniqueName);
    if (locks == m_serverLocks.end()) return;
    for (long count = locks->second; count > 0; --count) _Module.Unlock();
    m_serverLocks.erase(locks);
}

}  // namespace talvix::automation
