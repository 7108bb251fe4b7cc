#pragma once
// Loads the skin of a data folder as the client does at start: the selected
// skin, its resources and window settings, and the show settings.
#include <wx/filename.h>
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

}  // namespace talvix::test
