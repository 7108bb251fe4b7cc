#pragma once
// Loads the skin of a data folder as the client does at start: the selected
// skin, its resources and window settings, and the show settings.
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/string.h>

#include "DaxBaseShowSetting.h"
#include "DaxSkinManager.h"
#include "DaxSkinResource.h"
#include "SkinWindowEngine.h"

namespace talvix::test {

inline void LoadSkinFrom(const wxString& data) {
    DaxSkinManager* skins = DaxSkinManager::GetInstance();
    skins->Load(wxFileName(data, "skins").GetFullPath());
    if (SkinInfo* skin = skins->GetSkinInfo(skins->GetSelectedSkin())) {
        DaxSkinResource::GetInstance()->LoadResource(skin->GetResourse());
        SkinWindowEngine::Get()->LoadConfig(skin->GetSkinConfig());
    }
    DaxBaseShowSetting::GetInstance()->LoadSetting(wxFileName(data, "showsetting.xml").GetFullPath());
}

/// A window test's process set up as an installed client: a fresh home of
/// its own under /tmp (named after `tag`), the data folder as the install and
/// working folder (the skin names its pictures relative to it), its skin loaded.
/// False when the home or the folder cannot be had.
inline bool PrepareSkinnedTestProcess(const std::string& tag, const char* data) {
    std::string dir = "/tmp/talvix-" + tag + "-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) return false;
    setenv("TALVIX_HOME", dir.c_str(), 1);
    setenv("TALVIX_DATA_DIR", data, 1);
    wxInitAllImageHandlers();
    if (chdir(data) != 0) return false;
    LoadSkinFrom(data);
    return true;
}

}  // namespace talvix::test
