// The client started as the host starts it, then one menu command taken
// from its menu bar, chosen by the first argument; every question is
// answered Yes. Started without an argument (as talvix-restart starts the
// client again) it notes that it runs and which page it shows. The lines
// land in the journal named by $TALVIX_JOURNAL.
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/xrc/xmlres.h>

#include "ChatConfig.h"
#include "DAXCframe.h"
#include "DaxBaseShowSetting.h"
#include "DaxFrmLogin.h"
#include "DaxMainFrame.h"
#include "DaxSkinManager.h"
#include "DaxSkinResource.h"
#include "Journal.h"
#include "SkinWindowEngine.h"
#include "fixture_folder.h"
#include "test_skin.h"

namespace {

class MainMenuClient : public wxApp {
public:
    bool OnInit() override {
        m_scenario = argc > 1 ? argv[1].utf8_string() : std::string("restarted");
        LoadSkin();
        m_dialogs = std::make_unique<talvix::test::DialogRecorder>(wxID_YES);
        m_top = new DaxMainFrame(nullptr);
        SetTopWindow(m_top);
        SetExitOnFrameDelete(true);
        const char* home = std::getenv("TALVIX_HOME");
        talvix::JournalNote(m_scenario + " pid=" + std::to_string(getpid()) + " home=" + (home ? home : ""));
        CallAfter(&MainMenuClient::Drive);
        return true;
    }

private:
    void LoadSkin() {
        const wxString data = TALVIX_TEST_DATA_DIR;
        wxSetWorkingDirectory(data);
        talvix::test::LoadSkinFrom(data);
    }
    void Command(const char* name) {
        DAXCframe* main = m_top->GetMainFrame();
        wxCommandEvent click(wxEVT_MENU, wxXmlResource::GetXRCID(name));
        click.SetEventObject(main);
        main->GetEventHandler()->ProcessEvent(click);
    }
    void Drive() {
        if (m_scenario == "exit-confirmed") {
            SetTalQuitConfim(1);
            Command("exit");
        } else if (m_scenario == "exit-asked") {
            Command("exit");
        } else if (m_scenario == "change-user") {
            SetConfig_UserAutoLogin(1);
            Command("change_user");
            talvix::JournalNote("autologin after change=" + std::to_string(GetConfig_UserAutoLogin()));
        } else {
            DaxFrmLogin* login = m_top->GetMainFrame()->GetLoginPanel();
            talvix::JournalNote(std::string("login page ") + (login && login->IsShown() ? "shown" : "hidden") +
                                " autologin=" + std::to_string(GetConfig_UserAutoLogin()));
        }
        for (const auto& box : m_dialogs->shown) talvix::JournalNote(("dialog " + box.message).utf8_string());
    }

    std::string m_scenario;
    std::unique_ptr<talvix::test::DialogRecorder> m_dialogs;
    DaxMainFrame* m_top = nullptr;
};

}  // namespace

wxIMPLEMENT_APP(MainMenuClient);
