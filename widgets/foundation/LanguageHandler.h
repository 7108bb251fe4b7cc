#pragma once
// The installed user-interface languages and the one the user chose.
#include <map>
#include <memory>

#include <wx/dynarray.h>
#include <wx/string.h>

/// The language list of "locale/Language.xml": id, display name, folder and
/// the selected mark. The file is the user's copy in the application folder,
/// seeded from the copy the client ships; it is read and written at the same
/// absolute path.
class LanguageHandler {
public:
    /// Creates the list and reads the file on the first call.
    static LanguageHandler* GetInstance();
    /// Frees the list (shut-down chain); a later GetInstance reads the file again.
    static void Release();

    virtual ~LanguageHandler();
    LanguageHandler(const LanguageHandler&) = delete;
    LanguageHandler& operator=(const LanguageHandler&) = delete;

    /// Clears `ids`, then appends every listed id in ascending order.
    void GetLanguages(wxArrayInt& ids) const;
    wxString GetLanguageName(int id) const;
    /// The language's folder, relative to the install folder: "locale/" and
    /// a plain folder name (entries naming anything else are left out).
    wxString GetLanguageLocal(int id) const;
    /// The lowest marked id, or -1.
    int GetSelected() const;
    /// Marks `id` (a listed language) as the only selected one and saves the marks.
    void SetSelected(int id);
    /// "locale": the folder under the install folder that holds the language folders.
    wxString GetLanguagePathPrefix() const;
    /// The file the list is read from and written to.
    const wxString& GetFilePath() const { return m_file; }

protected:
    bool LoadLanguage();
    /// Writes the marks, names and folders back; false when nothing could be written.
    bool SaveLanguage();

private:
    struct Language {
        int id = 0;
        wxString name;
        wxString path;
        bool selected = false;
    };

    LanguageHandler();

    std::map<int, std::unique_ptr<Language>> m_languages;
    wxString m_file;

    static LanguageHandler* m_instance;
};
