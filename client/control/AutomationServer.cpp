#include "AutomationServer.h"

#include <algorithm>
#include <cstring>

#include <wx/app.h>

#include "AutomationErrors.h"
#include "AutomationInterfaceXml.h"
#include "AutomationMethods.h"
#include "AutomationBrowserCtrl.h"
#include "AutomationWindowCalls.h"
#include "DBusEventSink.h"
#include "DaxJabberEventCenter.h"
#include "GVariantArgs.h"
#include "NestedEventLoop.h"
#include "QuitEventTypes.h"
#include "TalvixModule.h"

namespace talvix::automation {
namespace {

constexpr char kUnknownObject[] = "org.freedesktop.DBus.Error.UnknownObject";
constexpr char kUnknownMethod[] = "org.freedesktop.DBus.Error.UnknownMethod";
constexpr char kWaitedText[] = "The client shows a window; call again once it is closed.";
constexpr char kTooManyText[] = "Too many calls wait for the client; call again later.";
constexpr char kProgramObjectsText[] =
    "This program holds the most automation objects the client makes for one program; release one first.";
constexpr char kAllObjectsText[] = "Programs hold the most automation objects the client makes; call again later.";
// How often waiting calls look whether their turn has come.
constexpr int kTurnMs = 50;

}  // namespace

AutomationServer::AutomationServer(AutomationBus& bus) : m_bus(bus) {
    m_events.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTurn(); });
    // From the client's close on, its methods are refused: the shut-down
    // releases what they would reach.
    m_events.Bind(cltEVT_TALVIX_CLOSED, [this](wxCommandEvent& event) {
        event.Skip();
        m_quitting = true;
    });
    DaxJabberEventCenter::GetInstance()->Register(&m_events, cltEVT_TALVIX_CLOSED, "AutomationServer",
                                                  "cltEVT_TALVIX_CLOSED");
}

AutomationServer::~AutomationServer() {
    Stop();
    DaxJabberEventCenter::GetInstance()->UnRegister(&m_events, -1);
    for (auto& [caller, count] : m_serverLocks) {
        for (; count > 0; --count) _Module.Unlock();
    }
}

void AutomationServer::Stop() {
    m_stopped = true;
    m_turns.Stop();
    for (const Waiting& waiting : m_waiting)
        g_dbus_method_invocation_return_dbus_error(waiting.invocation, kErrorQuitting, kErrorQuittingText);
    m_waiting.clear();
    m_stateChecks.Stop();
}

bool AutomationServer::Quitting() const { return m_quitting || DaxJabberEventCenter::GetInstance()->IsReleased(); }

CTalvixClient* AutomationServer::Find(const std::string& path) {
    const auto found = m_objects.find(path);
    return found == m_objects.end() ? nullptr : found->second.client.get();
}

bool AutomationServer::MustWait() const {
    // While starting everything the server serves is safe anywhere: the
    // client's methods are refused, and the start-up box runs a loop of its own.
    return !m_starting && (m_draining || !m_waiting.empty() || NestedLoopHolds());
}

bool AutomationServer::NestedLoopHolds() const {
    if (!InNestedEventLoop()) return false;
    // A yield inside the wait has whatever yields on the stack above it.
    const wxEventLoopBase* active = wxEventLoopBase::GetActive();
    return m_servingWaits.empty() || active != m_servingWaits.back() || active->IsYielding();
}

AutomationServer::ServingWait::ServingWait(AutomationServer* server, const wxEventLoopBase* loop) {
    if (!server) return;
    m_server = server->weak_from_this();
    server->m_servingWaits.push_back(loop);
}

AutomationServer::ServingWait::~ServingWait() {
    if (const std::shared_ptr<AutomationServer> server = m_server.lock()) server->m_servingWaits.pop_back();
}

void AutomationServer::Forget(const std::string& path) {
    if (m_busy.count(path)) {
        m_releaseLater.insert(path);
        return;
    }
    m_objects.erase(path);
}

std::string AutomationServer::ProgramOf(GDBusMethodInvocation* invocation, std::uint32_t process) {
    if (process != 0) return "pid " + std::to_string(process);
    const char* sender = g_dbus_method_invocation_get_sender(invocation);
    return std::string("connection ") + (sender ? sender : "");
}

void AutomationServer::OnCall(GDBusMethodInvocation* invocation, std::uint32_t process) {
    if (m_stopped) {
        g_dbus_method_invocation_return_dbus_error(invocation, kErrorQuitting, kErrorQuittingText);
        return;
    }
    const std::string program = ProgramOf(invocation, process);
    if (MustWait() && !SafeInsideLoops(invocation)) {
        Hold(invocation, Step::Call, program, kTurnMs);
        return;
    }
    Serve(invocation, program, false);
}

bool AutomationServer::SafeInsideLoops(GDBusMethodInvocation* invocation) {
    const char* path = g_dbus_method_invocation_get_object_path(invocation);
    const char* interface = g_dbus_method_invocation_get_interface_name(invocation);
    const char* method = g_dbus_method_invocation_get_method_name(invocation);
    // A new object touches none on the stack (the map keeps its entries where
    // they are), and a quit only asks the client to end its loops and quit once
    // back at the main loop: both must reach it whatever box is up, or a
    // session could not end a client that shows one.
    if (std::strcmp(path, kRootPath) == 0) return std::strcmp(method, "CreateInstance") == 0;
    return std::strcmp(interface, kClientInterface) == 0 && std::strcmp(method, "Quit") == 0;
}

void AutomationServer::Serve(GDBusMethodInvocation* invocation, const std::string& program, bool inTurn) {
    const char* sender = g_dbus_method_invocation_get_sender(invocation);
    const char* path = g_dbus_method_invocation_get_object_path(invocation);
    const char* interface = g_dbus_method_invocation_get_interface_name(invocation);
    const char* method = g_dbus_method_invocation_get_method_name(invocation);
    GVariant* arguments = g_dbus_method_invocation_get_parameters(invocation);
    if (std::strcmp(path, kRootPath) == 0) {
        OnFactoryCall(invocation, sender ? sender : "", program, method, arguments);
        return;
    }
    if (OnBrowserCall(invocation, sender, path, method, arguments)) return;
    const auto found = m_objects.find(path);
    // Another caller's object is as unknown as one that never existed.
    if (found == m_objects.end() || !sender || found->second.owner != sender) {
        g_dbus_method_invocation_return_dbus_error(invocation, kUnknownObject, "No such automation object.");
        return;
    }
    if (std::strcmp(interface, kObjectInterface) != 0) {
        if (m_starting) {
            g_dbus_method_invocation_return_dbus_error(invocation, kErrorStarting, kErrorStartingText);
            return;
        }
        if (Quitting()) {
            g_dbus_method_invocation_return_dbus_error(invocation, kErrorQuitting, kErrorQuittingText);
            return;
        }
    }
    // The answer may free the call's own strings: keep the path.
    const std::string objectPath = path;
    m_busy.insert(objectPath);
    OnObjectCall(invocation, found->second, path, interface, method, arguments, program, inTurn);
    m_busy.erase(m_busy.find(objectPath));
    if (!m_busy.count(objectPath) && m_releaseLater.erase(objectPath)) m_objects.erase(objectPath);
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
        g_dbus_method_invocation_return_dbus_error(invocation, kErrorStarting, kErrorStartingText);
        return true;
    }
    if (Quitting()) {
        g_dbus_method_invocation_return_dbus_error(invocation, kErrorQuitting, kErrorQuittingText);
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

void AutomationServer::OnFactoryCall(GDBusMethodInvocation* invocation, const char* sender,
                                     const std::string& program, const char* method, GVariant* arguments) {
    if (std::strcmp(method, "CreateInstance") == 0) {
        // Each object listens to the IM core's events: a caller that made
        // objects without end would slow every event and its own leaving.
        const std::size_t ofProgram = static_cast<std::size_t>(
            std::count_if(m_objects.begin(), m_objects.end(), [this, &program](const auto& entry) {
                return entry.second.program == program && !m_departed.count(entry.second.owner);
            }));
        if (ofProgram >= kMaxObjectsPerProgram || m_objects.size() >= kMaxObjects) {
            g_dbus_method_invocation_return_dbus_error(invocation, kErrorTooManyObjects,
                                                       ofProgram >= kMaxObjectsPerProgram ? kProgramObjectsText
                                                                                          : kAllObjectsText);
            return;
        }
        const std::string path = std::string(kRootPath) + "/" + std::to_string(++m_lastId);
        m_objects[path] = Object{sender, program, std::make_unique<CTalvixClient>()};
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
                                    const char* interface, const char* method, GVariant* arguments,
                                    const std::string& program, bool inTurn) {
    if (std::strcmp(interface, kObjectInterface) == 0) {
        if (std::strcmp(method, "Advise") == 0) {
            // Each sink gets a signal for every event of the object.
            if (object.client->Events().Count() >= kMaxSinksPerObject) {
                g_dbus_method_invocation_return_value(invocation, g_variant_new("(iu)", comlite::CONNECT_E_ADVISELIMIT, 0u));
                return;
            }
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
            Forget(path);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(i)", comlite::S_OK));
        }
        return;
    }
    if (std::strcmp(method, "GetBatchState") == 0) {
        m_stateChecks.Start(invocation, object.owner, comlite::TextOf(TextArgument(arguments, 0)));
        return;
    }
    if (IsWindowCall(method)) {
        if (inTurn) RunWindowCallNow(invocation);
        else Hold(invocation, Step::WindowCall, program, 0);
        return;
    }
    GVariant* reply = CallClientMethod(*object.client, method, arguments);
    if (!reply) {
        g_dbus_method_invocation_return_dbus_error(invocation, kUnknownMethod, method);
        return;
    }
    g_dbus_method_invocation_return_value(invocation, reply);
}

void AutomationServer::RunWindowCallNow(GDBusMethodInvocation* invocation) {
    // The client may have begun to quit since the call came.
    if (Quitting()) {
        g_dbus_method_invocation_return_dbus_error(invocation, kErrorQuitting, kErrorQuittingText);
        return;
    }
    GVariant* reply = RunWindowCall(g_dbus_method_invocation_get_method_name(invocation),
                                    g_dbus_method_invocation_get_parameters(invocation));
    g_dbus_method_invocation_return_value(invocation, reply);
}

void AutomationServer::Hold(GDBusMethodInvocation* invocation, Step step, const std::string& program, int delayMs) {
    const char* sender = g_dbus_method_invocation_get_sender(invocation);
    const std::size_t ofProgram = static_cast<std::size_t>(std::count_if(
        m_waiting.begin(), m_waiting.end(), [&program](const Waiting& waiting) { return waiting.program == program; }));
    if (ofProgram >= kMaxWaitingPerProgram || m_waiting.size() >= kMaxWaiting) {
        g_dbus_method_invocation_return_dbus_error(invocation, kErrorBusy, kTooManyText);
        return;
    }
    m_waiting.push_back(Waiting{step, invocation, sender ? sender : "", program, std::chrono::steady_clock::now()});
    Kick(delayMs);
}

void AutomationServer::Kick(int delayMs) {
    if (!m_stopped && !m_turns.IsRunning()) m_turns.StartOnce(delayMs > 0 ? delayMs : 1);
}

void AutomationServer::Expire() {
    const auto now = std::chrono::steady_clock::now();
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        // A window call under way was taken off the queue: only waiting calls expire.
        if (now - it->since >= kMaxWait) {
            g_dbus_method_invocation_return_dbus_error(it->invocation, kErrorBusy, kWaitedText);
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
}

void AutomationServer::Drain() {
    if (m_draining || m_stopped) return;
    // A window call's modal loop may see the server stopped and released.
    const std::shared_ptr<AutomationServer> keep = weak_from_this().lock();
    m_draining = true;
    while (!m_waiting.empty() && !m_stopped && !NestedLoopHolds()) {
        const Waiting next = m_waiting.front();
        m_waiting.pop_front();
        switch (next.step) {
            case Step::Call: Serve(next.invocation, next.program, true); break;
            case Step::WindowCall: RunWindowCallNow(next.invocation); break;
        }
    }
    // Objects of callers that left go once no loop may have them on the stack.
    while (!m_departed.empty() && !m_stopped && !NestedLoopHolds()) {
        const std::string caller = *m_departed.begin();
        m_departed.erase(m_departed.begin());
        RemovePeer(caller);
    }
    m_draining = false;
}

void AutomationServer::OnTurn() {
    Expire();
    // A call served below may run a loop (a window call's) inside this very
    // turn, and what waits meanwhile must still be answered in time: the
    // next turn is armed first, and again by every turn while anything waits
    // (Drain returns at once while an earlier one is on the stack).
    if (!m_waiting.empty() || !m_departed.empty()) Kick(kTurnMs);
    Drain();
    if (!m_waiting.empty() || !m_departed.empty()) Kick(kTurnMs);
}

void AutomationServer::OnPeerGone(const std::string& uniqueName) {
    // What the caller still waits for is answered to nobody.
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (it->caller == uniqueName) {
            g_dbus_method_invocation_return_dbus_error(it->invocation, kErrorQuitting, "The caller left.");
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
    const bool holds = m_serverLocks.count(uniqueName) > 0 ||
                       std::any_of(m_objects.begin(), m_objects.end(),
                                   [&uniqueName](const auto& entry) { return entry.second.owner == uniqueName; });
    if (!holds) return;
    // Its objects may be on the stack under a nested loop: they go once it
    // ends. A unique name leaves the bus once, so each caller is noted once.
    if (MustWait()) {
        m_departed.insert(uniqueName);
        Kick(kTurnMs);
        return;
    }
    RemovePeer(uniqueName);
}

void AutomationServer::RemovePeer(const std::string& uniqueName) {
    std::vector<std::string> gone;
    for (const auto& entry : m_objects)
        if (entry.second.owner == uniqueName) gone.push_back(entry.first);
    for (const std::string& path : gone) Forget(path);
    const auto locks = m_serverLocks.find(uniqueName);
    if (locks == m_serverLocks.end()) return;
    for (long count = locks->second; count > 0; --count) _Module.Unlock();
    m_serverLocks.erase(locks);
}

}  // namespace talvix::automation
