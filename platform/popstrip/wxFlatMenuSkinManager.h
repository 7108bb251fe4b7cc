#pragma once
// The menu skins of the selected skin, read from its menu file.
#include <map>
#include <memory>

#include <wx/string.h>

#include "wxFlatMenuSkin.h"

/// Holds the menu skins of the last menu file loaded. GUI thread only.
///
/// The file's root is "menuskins"; each "menuskin" child has a "name" and the
/// colours "background", "text", "highlight", "highlighttext" and "border"
/// (#RRGGBB or a colour name). A colour that does not parse keeps its default.
class wxFlatMenuSkinManager {
public:
    static wxFlatMenuSkinManager* GetInstance();

    /// Replaces the skins by those of `file`; false (and no skins) when the
    /// file is missing or not a menu file.
    bool LoadSkin(const wxString& file);
    /// The skin of that name, or null. Valid until the next LoadSkin.
    wxFlatMenuSkin* GetMenuSkin(const wxString& name) const;
    void Clear() { m_skins.clear(); }

private:
    wxFlatMenuSkinManager() = default;
    std::map<wxString, std::unique_ptr<wxFlatMenuSkin>> m_skins;
};
