/*
 * Gives each window test a settings folder of its own and clears the client away afterwards. SetUp
 * prepares the folder, the environment and the skin; MainWindow returns null until the test has
 * called StartClient. TearDown goes from the top frame through the update check and the tray icon
 * to the tray host, and removes the folder last. The skin is loaded once and shared by all tests
 * of the process.
 */
#include "shell_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <wx/filename.h>
#include <wx/taskbar.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "CheckThread.h"
#include "DAXCframe.h"
#include "DaxBaseShowSetting.h"
#include "DaxMainFrame.h"
#include "DaxSkinManager.h"
#include "DaxSkinResource.h"
#include "DaxTaskBarManager.h"
#include "SkinWindowEngine.h"
#include "event_pump.h"
#include "test_skin.h"

namespace talvix::test {

namespace {
bool s_skinLoaded = false;

void LoadSkinOnce() {
    if (s_skinLoaded) return;
    // Set before loading, so a failed load isn't tried again by later tests.
    s_skinLoaded = true;
    const wxString data = TALVIX_TEST_DATA_DIR;
    talvix::test::LoadSkinFrom(data);
}
}  // namespace

void ShellFixture::SetUp() {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/talvix-shell-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_home = pattern;
    setenv("TALVIX_HOME", m_home.c_str(), 1);
    setenv("TALVIX_NO_KEYRING", "1", 1);
    // Skin paths in the resource file are relative to the data folder.
    wxSetWorkingDirectory(TALVIX_TEST_DATA_DIR);
    LoadSkinOnce();
}

void ShellFixture::TearDown() {
    if (m_top) {
        delete m_top;
        m_top = nullptr;
    }
    // The client's release ends its update check; deleting the window does
    // not, and the check's thread reads the environment the next test sets.
    CheckThread::GetInstance()->Stop();
    DaxTaskBarManager::GetInstance()->RemoveTaskBar();
    PumpPending();
    m_trayHost.reset();
    wxFileName::Rmdir(m_home, wxPATH_RMDIR_RECURSIVE);
    unsetenv("TALVIX_HOME");
}

DaxMainFrame* ShellFixture::StartClient() {
    m_top = new DaxMainFrame(nullptr);
    return m_top;
}

bool ShellFixture::StartTrayHost() {
    m_trayHost = std::make_unique<TrayHost>();
    return m_trayHost->IsRunning();
}

DAXCframe* ShellFixture::MainWindow() const {
    return m_top ? m_top->GetMainFrame() : nullptr;
}

bool ShellFixture::LoadSkinWindowResources() {
    static const bool loaded = [] {
        wxXmlResource::Get()->InitAllHandlers();
        return wxXmlResource::Get()->Load(wxString(TALVIX_TEST_DATA_DIR) + "/skins/default/*.xrc");
    }();
    return loaded;
}

bool ShellFixture::Run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

TrayHost::TrayHost() {
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("trayer", "trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "64",
               "--height", "24", static_cast<char*>(nullptr));
        // Reached only when trayer can't be started. _exit keeps the child from running the test
        // program's exit handlers.
        _exit(127);
    }
    m_pid = pid;
    if (pid < 0 || !PumpUntil([] { return wxTaskBarIcon::IsAvailable(); }, talvix::test::kSlowWaitMs)) {
        // After a failed fork pid is -1, and kill would then signal every process it may reach.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        // Zero makes IsRunning false and lets the destructor return early.
        m_pid = 0;
    }
}

TrayHost::~TrayHost() {
    if (m_pid <= 0) return;
    kill(static_cast<pid_t>(m_pid), SIGTERM);
    waitpid(static_cast<pid_t>(m_pid), nullptr, 0);
    // The tray selection goes with the process.
    PumpUntil([] { return !wxTaskBarIcon::IsAvailable(); }, talvix::test::kSlowWaitMs);
}

}  // namespace talvix::test
