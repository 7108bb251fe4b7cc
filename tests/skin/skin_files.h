#pragma once
// Helpers of the skin tests: a private temporary folder and file writing.
#include <string>

#include <wx/filename.h>
#include <wx/string.h>

namespace talvix::test {

/// A fresh folder under the system's temporary folder, removed with its content.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const wxString& Path() const { return m_path; }
    /// The full path of `name` inside the folder.
    wxString File(const wxString& name) const;
    /// Writes `text` (UTF-8) to `name` inside the folder and returns its full path.
    wxString Write(const wxString& name, const std::string& text) const;

private:
    wxString m_path;
};

std::string ReadFile(const wxString& path);

}  // namespace talvix::test
