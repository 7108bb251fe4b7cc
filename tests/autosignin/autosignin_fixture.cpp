/*
 * Runs the client's windows inside the test process against a prosody server shared by the whole
 * suite, and drives them from outside through talvixctl processes. The suite starts the server
 * once; each case then gets its own home and runtime folder, points the settings at the server and
 * starts the client. Settings have to be in place before StartClient, and BeforeStart is the last
 * chance to change them. Ctl turns the printed output into a CtlAnswer, while the waiting helpers
 * pump events until the client reaches the wanted state.
 */
#include "autosignin_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <wx/dir.h>
#include <wx/filename.h>

#include "ATLModuleHandle.h"
#include "BackUpServerManager.h"
#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "DAXCframe.h"
#include "DAXLoginDlg.h"
#include "DaxFrmLogin.h"
#include "DaxJabberJob.h"
#include "PresenceManager.h"
#include "child_program.h"
#include "event_pump.h"

namespace talvix::test {

// Null until a server has started, and again after a failed start; SetUp checks it before Server()
// is used.
ProsodyServer* AutoSignInFixture::s_server = nullptr;

// The marker tells a line that was not printed from one with an empty value, such as "name=".
std::string CtlAnswer::Value(const std::string& name) const {
    const auto it = values.find(name);
    return it == values.end() ? std::string("<missing>") : it->second;
}

long CtlAnswer::Result() const {
    const auto it = values.find("result");
    return it == values.end() ? -1 : std::strtol(it->second.c_str(), nullptr, 10);
}

ProsodyOptions AutoSignInFixture::DefaultServerOptions() {
    ProsodyOptions o;
    o.users = {{"alice", "secret"}, {"bob", "secret"}, {"carol_x", "secret"}};
    o.fixtureJson = R"({"departments": [{"id": "d1", "name": "Head office", "parent": "", "order": "1"}],
        "users": {"alice@localhost": {"name": "Alice", "title": "Manager", "depart": "d1", "order": "1"}}})";
    return o;
}

void AutoSignInFixture::SetUpTestSuite() { StartSuiteServer(DefaultServerOptions()); }

void AutoSignInFixture::StartSuiteServer(const ProsodyOptions& o) {
    s_server = new ProsodyServer(o);
    // A server that did not start is dropped, so each case fails at the check in SetUp with a
    // clear message.
    if (!s_server->Start()) {
        delete s_server;
        s_server = nullptr;
    }
}

void AutoSignInFixture::TearDownTestSuite() {
    delete s_server;
    s_server = nullptr;
}

void AutoSignInFixture::SetUp() {
    ASSERT_NE(s_server, nullptr) << "prosody did not start";
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
    // Has to come first, since the runtime folder is made below m_home.
    ShellFixture::SetUp();
    m_runtime = m_home + "/run";
    wxFileName::Mkdir(m_runtime, 0700, wxPATH_MKDIR_FULL);
    setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    SetDaxApp(&m_proxy);
    PointAt(*s_server);
    // These settings and singletons belong to the process, so what an earlier case left in them is
    // reset before the client starts.
    SetConfig_AllowPlainStream(false);
    PresenceManager::GetInstance()->SetNextPresence(0);
    BackUpServerManager::GetInstance()->Clear();
    SetConfig_SetUseBackupServer(false);
    BeforeStart();
    StartClient();
    ASSERT_NE(MainWindow(), nullptr);
    ASSERT_TRUE(ATLModuleHandle::GetInstance()->InitATL(true));
}

// Ends what InitATL began before closing the session, and pumps the pending events before the base
// class tears down. The application pointer is cleared here because m_proxy is destroyed with the
// fixture.
void AutoSignInFixture::TearDown() {
    ATLModuleHandle::GetInstance()->ExitATL();
    DaxJabberJob::GetInstance()->JabberSessionDisconnect();
    DaxJabberJob::GetInstance()->SetSingleSignOn(wxString(), false, false);
    PumpPending();
    ShellFixture::TearDown();
    SetDaxApp(nullptr);
    unsetenv("XDG_RUNTIME_DIR");
    SetTalLoadCompleted(false);
}

void AutoSignInFixture::PointAt(const ProsodyServer& server) {
    SetConfig_SelectServer(1);
    SetConfig_ServerIP("127.0.0.1");
    SetConfig_ServerPort(wxString::Format("%d", server.Port()));
    SetConfig_XmppDomain(server.Domain());
    SetConfig_CAFile(server.CaFile());
}

CtlAnswer AutoSignInFixture::Ctl(std::vector<std::string> arguments, const std::string& input) {
    arguments.insert(arguments.begin(), TALVIXCTL_PROGRAM);
    ChildProgram run(arguments, input);
    CtlAnswer answer;
    // On a timeout the answer keeps its defaults: exit code -1, no output, and Result() of -1.
    if (!run.Wait(kSlowWaitMs)) return answer;
    answer.exitCode = run.ExitCode();
    answer.output = run.Output();
    std::istringstream lines(answer.output);
    for (std::string line; std::getline(lines, line);) {
        // Splits at the first "=", so "a=b=c" gives "a" the value "b=c". If a name is printed
        // twice, the later line wins.
        const size_t eq = line.find('=');
        if (eq != std::string::npos) answer.values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return answer;
}

CtlAnswer AutoSignInFixture::Login(const std::string& account, const std::string& password, int mode) {
    return Ctl({"Login", account, "-", std::to_string(mode)}, password);
}

// Both conditions are needed, as a connected session alone does not prove that the window has
// changed over.
bool AutoSignInFixture::MainPanelShown() {
    return PumpUntil([this] {
        DAXCframe* frame = MainWindow();
        return DaxJabberJob::GetInstance()->IsConnected() && frame && frame->IsLoginSuccess();
    });
}

void AutoSignInFixture::SignOut() {
    DaxJabberJob::GetInstance()->JabberSessionDisconnect();
    PumpUntil([this] {
        DAXCframe* frame = MainWindow();
        DAXLoginDlg* dlg = frame && frame->GetLoginPanel() ? frame->GetLoginPanel()->GetLoginDlg() : nullptr;
        // No login dialog counts as idle, so the wait does not hang on a page that is not there.
        return !DaxJabberJob::GetInstance()->IsJabberSessionExisting() &&
               (!dlg || dlg->GetState() == DAXLoginDlg::STATE_IDLE);
    });
}

// The runtime folder lies below m_home, so files written there are searched too.
std::string AutoSignInFixture::AllFilesText() const {
    std::string all;
    wxArrayString files;
    wxDir::GetAllFiles(m_home, &files);
    for (const wxString& f : files) {
        std::ifstream in(f.ToStdString(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    return all;
}

}  // namespace talvix::test
