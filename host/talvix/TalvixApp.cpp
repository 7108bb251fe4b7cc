#include "TalvixApp.h"

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

#include <wx/cmdline.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/xrc/xmlres.h>

#include "ATLModuleHandle.h"
#include "AppFolder.h"
#include "AutomationSwitches.h"
#include "ClientLog.h"
#include "DAXCSniffingManager.h"
#include "DaxBaseShowSetting.h"
#include "DaxPeopleStore.h"
#include "DaxHotKeyMonitor.h"
#include "DaxMainFrame.h"
#include "DaxSkinManager.h"
#include "DaxSkinResource.h"
#include "DaxTaskBarManager.h"
#include "HostPlugins.h"
#include "HostScripts.h"
#include "HostSendTo.h"
#include "InstallFolder.h"
#include "LanguageHandler.h"
#include "PasswordPostForms.h"
#include "ProcessStateTable.h"
#include "NestedLoops.h"
#include "QuitSignals.h"
#include "ReleaseAsserts.h"
#include "SingleInstance.h"
#include "SkinWindowEngine.h"

wxIMPLEMENT_APP_NO_MAIN(TalvixApp);

int main(int argc, char** argv) {
    // What the client and the web engine it runs write (settings, records,
    // the engine's cache and storage) is the user's alone, whatever the
    // session's mask would let others read.
    umask(umask(0) | 077);
    // Registration runs need no display: they write or remove the session
    // bus's files for this program and end.
    wxString message;
    const int registration =
        ATLModuleHandle::RunRegistrationSwitch(talvix::automation::JoinCommandLine(argc, argv), &message);
    if (registration >= 0) {
        if (registration != 0) std::fprintf(stderr, "%s\n", static_cast<const char*>(message.utf8_str()));
        return registration;
    }
    // One client per user: started again, the program brings the running
    // client forward and ends (held until the end of the run).
    talvix::shell::SingleInstance::Outcome outcome;
    const auto instance = talvix::shell::SingleInstance::Claim(
        talvix::PrivateApplicationFolder(), [] { DaxTaskBarManager::GetInstance()->ShowMainWindow(); }, &outcome);
    if (outcome == talvix::shell::SingleInstance::Outcome::Forwarded) {
        std::fprintf(stderr, "Talvix already runs for this user: its main window is brought forward.\n");
        return 0;
    }
    if (outcome == talvix::shell::SingleInstance::Outcome::OwnerSilent) {
        std::fprintf(stderr, "Talvix already runs for this user but does not answer; not started a second time.\n");
        return 1;
    }
    // Window positions and global hot keys need X11 (XWayland on Wayland desktops).
    setenv("GDK_BACKEND", "x11", 1);
#ifdef NDEBUG
    // A user never meets wx's assertion dialog: it stops the GUI until answered.
    talvix::host::LogAssertionsOnce();
#endif
    return wxEntry(argc, argv);
}

TalvixApp::TalvixApp() = default;

TalvixApp::~TalvixApp() = default;

wxAppTraits* TalvixApp::CreateTraits() {
    // Nor wx's log boxes: its lines go to the client's output.
    return new talvix::host::ClientLogTraits;
}

bool TalvixApp::OnInit() {
    if (!wxApp::OnInit()) return false;
    SetAppName("talvix");
    // A log-out's SIGTERM quits as the menu's Quit does: what was received is stored first.
    m_quitSignals = std::make_unique<talvix::shell::QuitSignals>(&talvix::shell::QuitSignals::QuitClient);
    // A quit ends a drag in progress rather than wait for the drop.
    talvix::shell::WatchDrags();
    const wxString folder = talvix::host::FindInstallFolder(talvix::host::ExecutablePath());
    // Skin and data paths are relative to the current folder.
    if (folder.empty() || !wxSetWorkingDirectory(folder)) {
        // The client cannot start at all: said to the user, not only in its output.
        const wxString text = "Talvix cannot find its data folder (skins) beside the program or in share/talvix.";
        wxLogError("%s", text);
        wxMessageBox(text, "Talvix", wxOK | wxICON_ERROR | wxCENTRE, nullptr);
        return false;
    }
    LoadSkin();
    DaxBaseShowSetting::GetInstance()->LoadSetting("showsetting.xml");
    LoadLanguage();

    SetDaxApp(&m_proxy);
    // A run that crashed left its web-application sign-in pages (passwords in clear) behind.
    ostrel::PasswordPostForms::RemoveLeftovers();
    talvix::host::ScanHostPlugins(folder);
    // Scripts answer hooks the main window raises while it builds.
    talvix::host::StartScripts();
    // The bus name is owned before the main window builds, which may open a
    // modal dialog: a caller that started the client gets its answer without
    // waiting for a person. Calls are served once an event loop runs; the
    // start-up tip's runs before the main window exists, so until the end
    // of start-up a call on the client is refused with a clear error.
    ATLModuleHandle::GetInstance()->InitATL(true);
    ATLModuleHandle::GetInstance()->SetStarting(true);
    auto* top = new DaxMainFrame(nullptr);
    m_proxy.SetTopWindow(top);
    SetTopWindow(top);
    SetAppStart(0);
    talvix::host::StartHostPlugins();
    talvix::host::StartSendTo();
    // The hidden top frame is never shown: the session ends when it is destroyed.
    SetExitOnFrameDelete(true);
    ATLModuleHandle::GetInstance()->SetStarting(false);
    return true;
}

void TalvixApp::OnInitCmdLine(wxCmdLineParser& parser) {
    wxApp::OnInitCmdLine(parser);
    // The activation file's switch (AutomationSwitches.h reads it).
    parser.AddSwitch(wxString(talvix::automation::kEmbeddingSwitch).Mid(1), wxEmptyString,
                     "started by the session bus for an automation caller");
}

int TalvixApp::OnExit() {
    m_quitSignals.reset();
    talvix::host::StopSendTo();
    // The top frame is gone by now: a script's "OnCloseLua" must not reach it.
    m_proxy.SetTopWindow(nullptr);
    talvix::host::StopScripts();
    // Its writer saves what is still queued while the log and wx still exist.
    DaxPeopleStore::Close();
    ATLModuleHandle::GetInstance()->ExitATL();
    DaxTaskBarManager::Release();
    DaxHotKeyMonitor::Release();
    DAXCSniffingManager::Release();
    SetDaxApp(nullptr);
    return wxApp::OnExit();
}

bool TalvixApp::LoadSkin() {
    DaxSkinManager* skins = DaxSkinManager::GetInstance();
    skins->Load("skins");
    SkinInfo* skin = skins->GetSkinInfo(skins->GetSelectedSkin());
    if (!skin) {
        wxLogWarning("No usable skin in %s/skins; the windows use the system's look.", wxGetCwd());
        return false;
    }
    bool ok = DaxSkinResource::GetInstance()->LoadResource(skin->GetResourse());
    wxArrayString errors;
    ok = SkinWindowEngine::Get()->LoadConfig(skin->GetSkinConfig(), &errors) && ok;
    for (const wxString& error : errors) wxLogWarning("Skin: %s", error);
    // The skin ships the window resources (the main window's menu).
    wxXmlResource::Get()->InitAllHandlers();
    const wxString resources = wxFileName(skin->GetResourse()).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR) + "*.xrc";
    if (!wxXmlResource::Get()->Load(resources)) wxLogWarning("Skin: no window resources (%s)", resources);
    return ok;
}

void TalvixApp::LoadLanguage() {
    LanguageHandler* languages = LanguageHandler::GetInstance();
    const int selected = languages->GetSelected();
    wxLogNull quiet;  // an unknown system locale or a missing catalogue keeps the built-in English texts
    m_locale = std::make_unique<wxLocale>();
    m_locale->Init(wxLANGUAGE_DEFAULT, wxLOCALE_DONT_LOAD_DEFAULT);
    if (selected < 0) return;
    // The catalogue of the chosen language lies in its folder under the install folder.
    wxFileName dir = wxFileName::DirName(wxGetCwd());
    for (const wxString& part : wxSplit(languages->GetLanguageLocal(selected), '/')) {
        if (!part.empty()) dir.AppendDir(part);
    }
    m_locale->AddCatalogLookupPathPrefix(dir.GetPath());
    m_locale->AddCatalog("talvix");
}
