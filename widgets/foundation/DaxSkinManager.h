#pragma once
// The catalogue of installed skins and the user's choice among them.
#include <memory>
#include <vector>

#include <wx/dynarray.h>
#include <wx/string.h>

#include "SkinInfo.h"

class DaxSkinManager {
public:
    static DaxSkinManager* GetInstance();
    virtual ~DaxSkinManager();
    DaxSkinManager(const DaxSkinManager&) = delete;
    DaxSkinManager& operator=(const DaxSkinManager&) = delete;

    /// Scans `folder` for ".skin" files (in file-name order) and appends the usable ones.
    void Load(const wxString& folder);
    void ReLoad();
    void Release();

    void GetSkinList(wxArrayInt& ids) const;
    SkinInfo* GetSkinInfo(int id) const;
    int GetSelectedSkin();
    /// Marks the skin `id` and unmarks the others, in memory and in their
    /// files. False when a file could not be written.
    bool SelectSkin(int id);

private:
    DaxSkinManager() = default;
    void Scan();

    std::vector<std::unique_ptr<SkinInfo>> m_skins;
    wxString m_folder;

    static DaxSkinManager* m_instance;
};
