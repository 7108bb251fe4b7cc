#pragma once
// Display texts that an installation supplies instead of the built-in ones.
#include <map>

#include <wx/string.h>

class wxXml2Node;

class DaxBaseShowSetting {
public:
    static DaxBaseShowSetting* GetInstance();

    /// Adds the texts of the file at `path`; keys already present keep their text.
    void LoadSetting(const wxString& path);
    wxString GetShowContent(const wxString& key) const;
    void Release();

    /// Adds the texts under a "baseinfo" root; false for another root.
    bool AddFromRoot(const wxXml2Node& root);

private:
    DaxBaseShowSetting() = default;
    ~DaxBaseShowSetting() = default;
    void DoLoadSetting(const wxString& path);

    std::map<wxString, wxString> m_texts;

    static DaxBaseShowSetting* m_instance;
};
