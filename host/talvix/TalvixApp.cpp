#include "TalvixApp.h"

#include <wx/filefn.h>
#include <wx/log.h>

#include "DaxBaseShowSetting.h"
#include "DaxSkinManager.h"
#include "DaxSkinResource.h"
#include "DemoFrame.h"
#include "InstallFolder.h"
#include "SkinWindowEngine.h"

wxIMPLEMENT_APP(TalvixApp);

bool TalvixApp::OnInit() {
    if (!wxApp::OnInit()) return false;
    SetAppName("talvix");
    const wxString folder = talvix::host::FindInstallFolder(talvix::host::ExecutablePath());
    // Skin and data paths are relative to the current folder.
    if (folder.empty() || !wxSetWorkingDirectory(folder)) {
        wxLogError("Talvix cannot find its data folder (skins) beside the program or in share/talvix.");
        return false;
    }
    LoadSkin();
    DaxBaseShowSetting::GetInstance()->LoadSetting("showsetting.xml");

    auto* frame = new DemoFrame();
    frame->Show();
    SetTopWindow(frame);
    return true;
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
    return ok;
}
