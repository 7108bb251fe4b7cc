// The client as the host starts it, signed in as far as closing is concerned,
// for the first-use window tests. The first argument chooses what it does:
//   "close"  waits for the window manager to close the main window;
//   "about"  opens Help > About;
//   "trayquit" picks Quit from the tray menu once the window manager has
//            iconised the main window.
// Each dialog, once on the screen, goes to the journal ($TALVIX_JOURNAL):
//   "dialog <title>" then "control <id> <x> <y> <w> <h>" per control (screen),
//   then "dialog shown"; and "main iconized", "main hidden", "about ended",
//   "exit"; the quit's hook notes "quit starts restored" or "quit starts
//   iconized" (after waiting for the window manager a while).
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/time.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "DAXCframe.h"
#include "DaxMainFrame.h"
#include "DaxTaskBarManager.h"
#include "Interceptor.h"
#include "Journal.h"
#include "fixture_folder.h"
#include "test_skin.h"

namespace {

/// Writes a modal dialog's controls to the journal once the window manager has shown it.
class DialogReporter : public wxModalDialogHook {
public:
    DialogReporter() {
        Register();
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
    }
    ~DialogReporter() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override {
        m_dialog = dialog;
        m_stable = 0;
        m_timer.Start(50);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {
        m_timer.Stop();
        m_dialog = nullptr;
    }

private:
    void Poll() {
        if (!m_dialog || !m_dialog->IsShownOnScreen()) return;
        // Reported once the place and size stayed put for a few rounds.
        const wxRect now = m_dialog->GetScreenRect();
        m_stable = now == m_last ? m_stable + 1 : 0;
        m_last = now;
        if (m_stable < 4) return;
        m_timer.Stop();
        talvix::JournalNote(("dialog " + m_dialog->GetTitle()).utf8_string());
        for (wxWindow* child : m_dialog->GetChildren()) {
            if (!child->IsShown()) continue;
            const wxRect r = child->GetScreenRect();
            talvix::JournalNote("control " + std::to_string(child->GetId()) + " " + std::to_string(r.x) + " " +
                                std::to_string(r.y) + " " + std::to_string(r.width) + " " + std::to_string(r.height));
        }
        talvix::JournalNote("dialog shown");
    }

    wxTimer m_timer;
    wxDialog* m_dialog = nullptr;
    wxRect m_last;
    int m_stable = 0;
};

/// Notes, as the quit begins, whether the main window was brought back from
/// the task bar: the window manager's answer may take a moment, so it waits.
class QuitStartWatch : public Interceptor {
public:
    explicit QuitStartWatch(DAXCframe* main) : m_main(main) {}
    int intercept(DefaultInterceptorPoint*) override {
        const wxLongLong end = wxGetLocalTimeMillis() + 10000;
        while (m_main->IsIconized() && wxGetLocalTimeMillis() < end) {
            wxTheApp->Yield(true);
            wxMilliSleep(20);
        }
        talvix::JournalNote(m_main->IsIconized() ? "quit starts iconized" : "quit starts restored");
        return 0;
    }

private:
    DAXCframe* m_main;
};

class FirstUseClient : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override {
        talvix::JournalNote("exit");
        if (m_quitWatch) UnRegisterInterceptor(m_quitWatch.get());
        return wxApp::OnExit();
    }

private:
    std::unique_ptr<DialogReporter> m_reporter;
    std::unique_ptr<QuitStartWatch> m_quitWatch;
};

bool FirstUseClient::OnInit() {
    if (argc < 2) return false;
    const std::string scenario = argv[1].utf8_string();
    const wxString data = TALVIX_TEST_DATA_DIR;
    wxSetWorkingDirectory(data);
    talvix::test::LoadSkinFrom(data);
    wxXmlResource::Get()->InitAllHandlers();
    m_reporter = std::make_unique<DialogReporter>();

    // The close question is asked only of a signed-in client whose settings ask it.
    SetConfig_Int("windows", "ShowTipWhenCloseMainFrm", 1);
    SetTalQuitConfim(0);
    SetTalLastSelectQuit(0);
    auto* top = new DaxMainFrame(nullptr);
    SetTopWindow(top);
    SetExitOnFrameDelete(true);
    DAXCframe* main = top->GetMainFrame();
    main->SetTitle("Talvix first use");
    SetTalLoadCompleted(true);
    main->Bind(wxEVT_ICONIZE, [](wxIconizeEvent& event) {
        if (event.IsIconized()) talvix::JournalNote("main iconized");
        event.Skip();
    });
    main->Bind(wxEVT_SHOW, [](wxShowEvent& event) {
        if (!event.IsShown()) talvix::JournalNote("main hidden");
        event.Skip();
    });
    talvix::JournalNote("ready");
    if (scenario == "trayquit") {
        m_quitWatch = std::make_unique<QuitStartWatch>(main);
        RegisterInerceptor("QuitApplication", m_quitWatch.get());
        main->Bind(wxEVT_ICONIZE, [](wxIconizeEvent& event) {
            // As the tray menu's Quit does.
            if (event.IsIconized())
                wxTheApp->CallAfter([] { DaxTaskBarManager::GetInstance()->SendTaskMenu(true, false); });
            event.Skip();
        });
    }
    if (scenario == "about") {
        main->CallAfter([main] {
            wxCommandEvent about(wxEVT_MENU, wxXmlResource::GetXRCID("help_about"));
            main->OnHelpAbout(about);
            talvix::JournalNote("about ended");
        });
    }
    return true;
}

}  // namespace

wxIMPLEMENT_APP(FirstUseClient);
