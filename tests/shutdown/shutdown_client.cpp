// The client started as the host starts it, then taken through one way of
// shutting down, chosen by the first argument. The steps land in the journal
// named by $TALVIX_JOURNAL; $TALVIX_DATA_DIR is the install folder.
#include <cstdlib>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/timer.h>

#include "ChatConfig.h"
#include "DAXCframe.h"
#include "DaxBaseShowSetting.h"
#include "DaxMainFrame.h"
#include "DaxSkinManager.h"
#include "DaxSkinResource.h"
#include "HostPlugins.h"
#include "CTalvixClient.h"
#include "Interceptor.h"
#include "JabberEvent.h"
#include "JabberEventTypes.h"
#include "Journal.h"
#include "DaxJabberEventCenter.h"
#include "QuitEventTypes.h"
#include "SkinWindowEngine.h"
#include "fixture_folder.h"
#include "test_skin.h"

namespace {
// Answers "IsNotMainLoopActive" with 1 for its first `busyRuns` runs.
class MainLoopBusy : public Interceptor {
public:
    explicit MainLoopBusy(int busyRuns) : m_busyRuns(busyRuns) {}
    int intercept(DefaultInterceptorPoint*) override { return m_runs++ < m_busyRuns ? 1 : 0; }

private:
    int m_busyRuns;
    int m_runs = 0;
};

// Notes every message box in the journal and gives it a fixed answer.
class JournalDialogs : public talvix::test::DialogRecorder {
public:
    explicit JournalDialogs(int answer) : DialogRecorder(answer) {}

protected:
    int Enter(wxDialog* dialog) override {
        const int answer = DialogRecorder::Enter(dialog);
        talvix::JournalNote(("dialog " + shown.back().caption + "|" + shown.back().message).utf8_string());
        return answer;
    }
};

// A listener of the quit event, as the automation server's event tap is.
class ClosedListener : public wxEvtHandler {
public:
    ClosedListener() {
        Bind(cltEVT_TALVIX_CLOSED, [](wxCommandEvent&) { talvix::JournalNote("cltEVT_TALVIX_CLOSED heard"); });
        DaxJabberEventCenter::GetInstance()->Register(this, cltEVT_TALVIX_CLOSED, "test", "cltEVT_TALVIX_CLOSED");
    }
};

class ShutdownClient : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override {
        talvix::JournalNote("exit");
        return wxApp::OnExit();
    }

private:
    void LoadSkin();
    void Drive();

    std::string m_scenario;
    std::unique_ptr<MainLoopBusy> m_busy;
    std::unique_ptr<JournalDialogs> m_dialogs;
    ClosedListener m_closedListener;
    DaxMainFrame* m_top = nullptr;
};

void ShutdownClient::LoadSkin() {
    const wxString data = TALVIX_TEST_DATA_DIR;
    wxSetWorkingDirectory(data);
    talvix::test::LoadSkinFrom(data);
}

bool ShutdownClient::OnInit() {
    if (argc < 2) return false;
    m_scenario = argv[1].utf8_string();
    LoadSkin();
    if (m_scenario == "busy-always") m_busy = std::make_unique<MainLoopBusy>(1000);
    if (m_scenario == "busy-three") m_busy = std::make_unique<MainLoopBusy>(3);
    if (m_busy) RegisterInerceptor("IsNotMainLoopActive", m_busy.get());
    m_dialogs = std::make_unique<JournalDialogs>(m_scenario == "update-cancel" ? wxID_CANCEL : wxID_OK);

    const char* install = std::getenv("TALVIX_DATA_DIR");
    talvix::host::ScanHostPlugins(wxString::FromUTF8(install ? install : ""));
    m_top = new DaxMainFrame(nullptr);
    SetTopWindow(m_top);
    SetExitOnFrameDelete(true);
    talvix::host::StartHostPlugins();
    m_top->GetMainFrame()->SetTitle("Talvix shutdown test");
    // A close that reaches the question quits without asking.
    SetTalQuitConfim(2);
    // As after a sign-in: the keyboard watch is loaded.
    JabberEvent signedIn(jabEVT_JABBER_LOGIN_SUCCESS, 0);
    m_top->GetMainFrame()->GetEventHandler()->ProcessEvent(signedIn);
    talvix::JournalNote("ready");
    CallAfter(&ShutdownClient::Drive);
    return true;
}

void ShutdownClient::Drive() {
    DAXCframe* main = m_top->GetMainFrame();
    if (m_scenario == "quit" || m_scenario == "busy-always" || m_scenario == "busy-three") {
        main->QuitApplication();  // as the exit menu calls it
    } else if (m_scenario == "quit-twice") {
        main->QuitApplication();
        main->QuitApplication();
    } else if (m_scenario == "force") {
        long answer = 0;
        CTalvixClient().Quit(1, &answer);
    } else if (m_scenario == "force-in-wait") {
        // The quit arrives while a nested wait runs (a modal dialog, a sign-in
        // wait): the client must still end.
        CallAfter([] {
            long answer = 0;
            CTalvixClient().Quit(1, &answer);
        });
        wxGUIEventLoop wait;
        wait.Run();
    } else if (m_scenario == "manual-none") {
        main->SetManualUpdate(true);
        main->CheckUpdate();
    } else if (m_scenario == "update-hangs") {
        main->QuitApplication();  // while the check of Init still runs
    }
    // "wm", "update-ok", "update-cancel" and "manual-none" wait for outside
    // events; the test ends the last two through the window manager.
}
}  // namespace

wxIMPLEMENT_APP(ShutdownClient);
