#pragma once
// What the host calls to start and stop the automation server.
#include <memory>

#include <wx/string.h>

namespace talvix::automation {
class AutomationBus;
class AutomationServer;
}  // namespace talvix::automation

class ATLModuleHandle {
public:
    static ATLModuleHandle* GetInstance();

    /// Handles a registration switch that ends the command line (then the
    /// server does not start and the answer is false); otherwise puts the
    /// server on the session bus. False also when there is no bus.
    bool InitATL(bool unused);
    /// Gives the bus name back and stops the server's thread. True always.
    bool ExitATL();

    /// A registration switch at the end of `commandLine`: writes or removes
    /// the bus's files for this program. Answers the exit status of such a
    /// run (0 when done, 1 with `message` set on failure), or -1 when the
    /// command line holds no switch.
    static int RunRegistrationSwitch(const wxString& commandLine, wxString* message);

    /// Marks the client's start-up (from before its main window builds until
    /// that is done): meanwhile callers are told to come back later.
    void SetStarting(bool starting);

    /// The running server's objects (null when not running).
    talvix::automation::AutomationServer* Server() const { return m_server.get(); }
    bool OwnsBusName() const;

    static bool m_bUIInited;

private:
    ATLModuleHandle();
    ~ATLModuleHandle();

    bool m_initialised = false;
    std::unique_ptr<talvix::automation::AutomationBus> m_bus;
    std::shared_ptr<talvix::automation::AutomationServer> m_server;

    static ATLModuleHandle* m_instance;
};
