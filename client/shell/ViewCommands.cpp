// The main window's view switches of the people trees and the tip of the day.
#include <cstdlib>
#include <ctime>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "DAXCframe.h"
#include "InstallPaths.h"
#include "LanguageHandler.h"
#include "AutomationSwitches.h"
#include "QShowTip.h"
#include "ViewConfig.h"

namespace {
/// The menu's own changes carry this source.
constexpr int kFromMenu = 9999;
/// Tips the file offers at least; the start line is one of them.
constexpr int kTipChoices = 5;

int ViewMenuId(const char* name) { return wxXmlResource::GetXRCID(name); }

DAXCframe::TipShower& Shower() {
    static DAXCframe::TipShower shower = QShowTip;
    return shower;
}
}  // namespace

void DAXCframe::BindViewCommands() {
    Bind(wxEVT_MENU, &DAXCframe::OnViewById, this, ViewMenuId("viewBy_id"));
    Bind(wxEVT_MENU, &DAXCframe::OnViewByName, this, ViewMenuId("viewBy_name"));
    Bind(wxEVT_MENU, &DAXCframe::OnViewByIdName, this, ViewMenuId("viewBy_idname"));
    Bind(wxEVT_UPDATE_UI, &DAXCframe::OnUpdateViewById, this, ViewMenuId("viewBy_id"));
    Bind(wxEVT_UPDATE_UI, &DAXCframe::OnUpdateViewByName, this, ViewMenuId("viewBy_name"));
    Bind(wxEVT_UPDATE_UI, &DAXCframe::OnUpdateViewByIdName, this, ViewMenuId("viewBy_idname"));
    Bind(wxEVT_MENU, &DAXCframe::OnViewShowOnLine, this, ViewMenuId("viewOnLineOnly"));
    Bind(wxEVT_UPDATE_UI, &DAXCframe::OnUpdateViewShowOnLine, this, ViewMenuId("viewOnLineOnly"));
    Bind(wxEVT_MENU, &DAXCframe::OnBuddyShowMyContact, this, ViewMenuId("viewMyDepartment"));
    Bind(wxEVT_UPDATE_UI, &DAXCframe::OnUpdateBuddyShowMyContact, this, ViewMenuId("viewMyDepartment"));
    Bind(wxEVT_MENU, &DAXCframe::OnHelpDayTip, this, ViewMenuId("help_tip"));
}

void DAXCframe::OnViewById(wxCommandEvent&) { SetShowType(SHOWTYPE_ID, 0); }
void DAXCframe::OnViewByName(wxCommandEvent&) { SetShowType(SHOWTYPE_NAME, 0); }
void DAXCframe::OnViewByIdName(wxCommandEvent&) { SetShowType(SHOWTYPE_IDNAME, 0); }
void DAXCframe::OnUpdateViewById(wxUpdateUIEvent& event) { event.Check(GetShowType() == SHOWTYPE_ID); }
void DAXCframe::OnUpdateViewByName(wxUpdateUIEvent& event) { event.Check(GetShowType() == SHOWTYPE_NAME); }
void DAXCframe::OnUpdateViewByIdName(wxUpdateUIEvent& event) { event.Check(GetShowType() == SHOWTYPE_IDNAME); }

void DAXCframe::OnViewShowOnLine(wxCommandEvent&) {
    SetShowOnLine(!GetShowOnLine(), kFromMenu);
}

void DAXCframe::OnUpdateViewShowOnLine(wxUpdateUIEvent& event) {
    event.SetText(GetShowOnLine() ? _("Show All User") : _("Show OnLine User Only"));
}

void DAXCframe::OnBuddyShowMyContact(wxCommandEvent&) {
    SetShowMyDepart(!GetShowMyDepart());
}

void DAXCframe::OnUpdateBuddyShowMyContact(wxUpdateUIEvent& event) {
    event.Check(GetShowMyDepart());
}

void DAXCframe::OnHelpDayTip(wxCommandEvent&) {
    ShowTip(true);
}

DAXCframe::TipShower DAXCframe::SetTipShower(TipShower shower) {
    TipShower previous = std::move(Shower());
    Shower() = shower ? std::move(shower) : TipShower(QShowTip);
    return previous;
}

void DAXCframe::ShowTip(bool fromMenu) {
    wxLogNull quiet;
    // One start line for the whole run, so each showing continues the same way.
    static int tipIndex = -1;
    if (tipIndex < 0) {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        tipIndex = std::rand() % kTipChoices;
    }
    const bool atStartup = GetShowAtStartup();
    // Test runs start many clients: the start-up tip would stop each at a
    // modal dialog. A client the bus started serves a caller, not a person.
    if (!fromMenu && (!atStartup || wxGetEnv("TALVIX_NO_STARTUP_TIP", nullptr) || talvix::automation::StartedByTheBus()))
        return;
    LanguageHandler* languages = LanguageHandler::GetInstance();
    const wxString folder = languages->GetLanguageLocal(languages->GetSelected());
    const wxString tips = talvix::shell::InstallPath(folder + "/tips.txt");
    if (folder.empty() || !wxFileName::FileExists(tips)) return;
    const bool show = Shower()(this, tips, tipIndex, atStartup);
    if (show != atStartup) SetShowAtStartup(show);
}
