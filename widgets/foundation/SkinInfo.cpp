/*
 * Reads and writes a skin's description in the SKIN section of its ini file. Load remembers the
 * path and fills the fields, and Save puts fields back into the file at that same path, so Load
 * has to come first.
 */
#include "SkinInfo.h"

#include <wx/log.h>

#include "wxIniFileEx.h"

namespace {
const char kSection[] = "SKIN";

// Accepts true, yes and on in any case, or a non-zero number: " On " and "2" give true, while "0",
// "maybe" and a missing value give false.
bool ReadBool(const wxIniFileEx& ini, const wxString& key) {
    const wxString text = ini.GetString(kSection, key).Strip(wxString::both).Lower();
    if (text == "true" || text == "yes" || text == "on") return true;
    long number = 0;
    return text.ToLong(&number) && number != 0;
}
}  // namespace

bool SkinInfo::Load(const wxString& path) {
    wxLogNull noLog;
    // Stored before the file is read, so the path is known even when Load fails early and leaves
    // the other fields as they were.
    m_path = path;
    wxIniFileEx ini;
    ini.LoadFile(path);
    if (!ini.IsInitOk()) return false;
    m_selected = ReadBool(ini, "skin_select");
    m_title = ini.GetString(kSection, "skin_title");
    m_config = ini.GetString(kSection, "skin_config");
    m_bitmap = ini.GetString(kSection, "skin_bitmap");
    m_desc = ini.GetString(kSection, "skin_desc");
    m_resource = ini.GetString(kSection, "skin_res");
    m_menu = ini.GetString(kSection, "skin_menu");
    m_id = ini.GetInt(kSection, "skin_id", 0);
    return m_id != 0 && !m_resource.empty() && !m_config.empty();
}

bool SkinInfo::Save() {
    wxIniFileEx ini;
    ini.LoadFile(m_path);
    // The skin folder is shared by every user of the install: keep its mode.
    ini.SetCreateMode(0644);
    ini.SetString(kSection, "skin_select", m_selected ? "1" : "0", true);
    ini.SetString(kSection, "skin_title", m_title, true);
    ini.SetString(kSection, "skin_config", m_config, true);
    ini.SetString(kSection, "skin_bitmap", m_bitmap, true);
    ini.SetString(kSection, "skin_desc", m_desc, true);
    ini.SetString(kSection, "skin_res", m_resource, true);
    ini.SetInt(kSection, "skin_id", m_id, true);
    return ini.SaveFile(m_path, wxTextFileType_None);
}
