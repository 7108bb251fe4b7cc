#pragma once
// One installed skin, as described by its ".skin" file.
#include <wx/string.h>

class SkinInfo {
public:
    SkinInfo() = default;

    /// Reads the ".skin" file at `path`; true when it names a usable skin
    /// (non-zero id, a resource file and a configuration file).
    bool Load(const wxString& path);
    /// Writes the description back into its file; false when the write failed.
    bool Save();

    int GetId() const { return m_id; }
    wxString GetTitle() const { return m_title; }
    wxString GetSkinConfig() const { return m_config; }
    wxString GetBriefBitmap() const { return m_bitmap; }
    wxString GetResourse() const { return m_resource; }
    wxString GetSkinMenuFile() const { return m_menu; }
    bool GetSelected() const { return m_selected; }
    void SetSelect(bool selected) { m_selected = selected; }

private:
    wxString m_path;
    wxString m_config;
    int m_id = 0;
    wxString m_title;
    wxString m_desc;
    wxString m_bitmap;
    wxString m_resource;
    bool m_selected = false;
    wxString m_menu;
};
