/*
 * Brings the automation service up and down for the process. InitATL first looks for a
 * registration switch on the command line and, if it finds one, handles it and starts nothing;
 * otherwise it locks the shared _Module, then creates the bus and the server on it. ExitATL undoes
 * this in reverse, and m_initialised tells it whether there is anything to undo.
 */
#include "ATLModuleHandle.h"

#include <thread>

#include <wx/app.h>

#include "AutomationBus.h"
#include "AutomationServer.h"
#include "AutomationSwitches.h"
#include "ServiceFiles.h"
#include "TalvixModule.h"

using namespace talvix::automation;

ATLModuleHandle* ATLModuleHandle::m_instance = nullptr;
bool ATLModuleHandle::m_bUIInited = false;

ATLModuleHandle::ATLModuleHandle() = default;
ATLModuleHandle::~ATLModuleHandle() = default;

ATLModuleHandle* ATLModuleHandle::GetInstance() {
    // Lives as long as the process: the bus thread may still reach it late.
    if (!m_instance) m_instance = new ATLModuleHandle;
    return m_instance;
}

// Returns -1 when the command line holds no switch, 0 when the work succeeded and 1 when it
// failed. message is written only in the last case.
int ATLModuleHandle::RunRegistrationSwitch(const wxString& commandLine, wxString* message) {
    const RegistrationSwitch found = FindRegistrationSwitch(commandLine);
    if (found == RegistrationSwitch::None) return -1;
    wxString error;
    const bool done = found == RegistrationSwitch::Register ? WriteServiceFiles(OwnProgramPath(), &error)
                                                            : RemoveServiceFiles(&error);
    if (done) return 0;
    *message = (found == RegistrationSwitch::Register ? "Registration failed: " : "Unregistration failed: ") + error;
    return 1;
}

bool ATLModuleHandle::InitATL(bool) {
    m_initialised = true;
    // The command line is the console application's: a host without windows
    // (a console tool, a test) has no wxApp to cast to.
    if (wxAppConsole* app = wxAppConsole::GetInstance()) {
        wxString commandLine;
        for (int i = 0; i < app->argc; ++i) commandLine += (i ? " " : "") + app->argv[i];
        wxString message;
        // Any result from 0 up means this run was for registration, so start-up stops here even
        // when the registration succeeded.
        if (RunRegistrationSwitch(commandLine, &message) >= 0) {
            m_initialised = false;
            return false;
        }
    }
    _Module.SetServerThread(std::this_thread::get_id());
    _Module.StartMonitor();
    _Module.Lock();
    m_bus = std::make_unique<AutomationBus>();
    m_server = std::make_shared<AutomationServer>(*m_bus);
    if (!m_bus->Start(m_server)) {
        m_initialised = false;
        // The server holds a reference to the bus, so it is released first. Unlock then balances
        // the Lock above.
        m_server.reset();
        m_bus.reset();
        _Module.Unlock();
        return false;
    }
    return true;
}

void ATLModuleHandle::SetStarting(bool starting) {
    if (m_server) m_server->SetStarting(starting);
}

bool ATLModuleHandle::OwnsBusName() const { return m_bus && m_bus->OwnsName(); }

bool ATLModuleHandle::ExitATL() {
    // Makes a second call harmless, and also a call after a failed InitATL, when m_server and
    // m_bus are null.
    if (!m_initialised) return true;
    m_initialised = false;
    // Waiting callers are answered while the connection still carries it.
    m_server->Stop();
    m_bus->Stop();
    m_server.reset();
    m_bus.reset();
    _Module.StopMonitor();
    _Module.Unlock();
    return true;
}
