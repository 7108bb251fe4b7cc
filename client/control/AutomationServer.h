#pragma once
// The automation objects of the running client, on the GUI thread: created
// per caller, answering only the connection that created them, and gone with
// that connection together with its sinks and server locks.
//
// No call is served inside a nested event loop (a modal window's): it waits,
// in order, until that loop ends, and is answered with an error when it waits
// too long. Methods that may open a modal window run after their call's
// dispatch, and are answered when the window is done. The one loop that
// serves calls is a call's own wait for an outcome (a sign-in's): an object
// whose call is on the stack then outlives its release until the call returns.
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>
#include <memory>
#include <string>

#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include "AutomationBus.h"
#include "CTalvixClient.h"
#include "SignalQueue.h"
#include "StateCheckAnswers.h"

namespace talvix::automation {

class AutomationServer : public BusReceiver, public std::enable_shared_from_this<AutomationServer> {
public:
    /// How long a call waits for a modal window to close; callers wait 25 s by default.
    static constexpr std::chrono::milliseconds kMaxWait{20000};
    /// Calls that may wait at once, per program (all its connections
    /// together) and in all; beyond, a call is refused. A caller that left
    /// takes no place.
    static constexpr std::size_t kMaxWaitingPerProgram = 16;
    static constexpr std::size_t kMaxWaiting = 64;
    /// Objects one program (all its connections together) and all programs
    /// may hold; beyond, CreateInstance is refused. Objects of a caller that
    /// left count only in all, until they go.
    static constexpr std::size_t kMaxObjectsPerProgram = 64;
    static constexpr std::size_t kMaxObjects = 256;
    /// Sinks one object may have; beyond, Advise is refused.
    static constexpr std::size_t kMaxSinksPerObject = 16;

    explicit AutomationServer(AutomationBus& bus);
    ~AutomationServer() override;

    void OnCall(GDBusMethodInvocation* invocation, std::uint32_t process) override;
    void OnPeerGone(const std::string& uniqueName) override;

    /// While the client starts (its main window is not built yet, a start-up
    /// box may be up) calls on the client's interface and on browsers are
    /// refused; the factory and an object's own methods are served.
    void SetStarting(bool starting) { m_starting = starting; }
    /// The client quits: every call still waiting is answered with an error,
    /// and so is any later one. The bus connection must still be open.
    void Stop();

    /// The object behind `path`, or null.
    CTalvixClient* Find(const std::string& path);
    std::size_t ObjectCount() const { return m_objects.size(); }
    /// Calls received and not answered yet, waiting for their turn.
    std::size_t WaitingCount() const { return m_waiting.size(); }
    /// Callers that left while a nested loop ran, whose objects go once it ends.
    std::size_t DepartedCount() const { return m_departed.size(); }
    /// A call's own wait for an outcome: while `loop` is the innermost loop,
    /// calls are served in it as in the main loop.
    class ServingWait {
    public:
        ServingWait(AutomationServer* server, const wxEventLoopBase* loop);
        ~ServingWait();
        ServingWait(const ServingWait&) = delete;
        ServingWait& operator=(const ServingWait&) = delete;

    private:
        std::weak_ptr<AutomationServer> m_server;
    };

    /// State checks waiting for their web service.
    std::size_t StateChecksWaiting() const { return m_stateChecks.Waiting(); }

private:
    struct Object {
        std::string owner;
        std::string program;  // see ProgramOf
        std::unique_ptr<CTalvixClient> client;
    };
    enum class Step { Call, WindowCall };
    struct Waiting {
        Step step;
        GDBusMethodInvocation* invocation;
        std::string caller;
        std::string program;
        std::chrono::steady_clock::time_point since;
    };

    /// What the caps count a caller by: its process, else its connection.
    static std::string ProgramOf(GDBusMethodInvocation* invocation, std::uint32_t process);

    /// Serves a call now; `inTurn`: from the queue, where a window call runs at once.
    void Serve(GDBusMethodInvocation* invocation, const std::string& program, bool inTurn);
    void OnFactoryCall(GDBusMethodInvocation* invocation, const char* sender, const std::string& program,
                       const char* method, GVariant* arguments);
    /// A call to a browser object ("<object>_b<n>") of the caller's own object.
    bool OnBrowserCall(GDBusMethodInvocation* invocation, const char* sender, const std::string& path,
                       const char* method, GVariant* arguments);
    void OnObjectCall(GDBusMethodInvocation* invocation, Object& object, const char* path, const char* interface,
                      const char* method, GVariant* arguments, const std::string& program, bool inTurn);
    void RunWindowCallNow(GDBusMethodInvocation* invocation);
    void RemovePeer(const std::string& uniqueName);

    /// Whether a nested loop runs in which no call may be served.
    bool NestedLoopHolds() const;
    /// Forgets an object, or marks it to go once its call on the stack returns.
    void Forget(const std::string& path);
    /// Whether what comes now must wait behind a nested loop or earlier calls.
    bool MustWait() const;
    /// Calls served even while a nested loop runs: they touch nothing under it.
    static bool SafeInsideLoops(GDBusMethodInvocation* invocation);
    /// Queues a call, or refuses it beyond the caps; its turn is looked for after `delayMs`.
    void Hold(GDBusMethodInvocation* invocation, Step step, const std::string& program, int delayMs);
    /// Serves what waits, in order, and removes the callers that left, while no nested loop runs.
    void Drain();
    /// The turn timer: answers calls that waited too long, serves what may
    /// be served, and looks again while anything waits.
    void OnTurn();
    /// Answers calls that waited too long.
    void Expire();
    void Kick(int delayMs);
    bool Quitting() const;

    AutomationBus& m_bus;
    std::uint32_t m_lastId = 0;
    std::map<std::string, Object> m_objects;     // by object path
    std::map<std::string, long> m_serverLocks;   // by caller
    std::shared_ptr<SignalQueue> m_signals;       // every sink's signals, to the bus thread
    bool m_starting = false;
    bool m_quitting = false;  // the client announced its close
    bool m_stopped = false;
    bool m_draining = false;
    std::deque<Waiting> m_waiting;
    std::set<std::string> m_departed;           // callers that left under a nested loop
    std::multiset<std::string> m_busy;          // objects with a call on the stack
    std::set<std::string> m_releaseLater;        // released while busy
    std::vector<const wxEventLoopBase*> m_servingWaits;
    StateCheckAnswers m_stateChecks;
    wxEvtHandler m_events;  // the turn timer's and the close announcement's
    wxTimer m_turns{&m_events};
};

}  // namespace talvix::automation
