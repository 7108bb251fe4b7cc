/*
 * Gives a test a throwaway folder under /tmp whose path is passed on through environment
 * variables, and reads back the journal kept there. The fixture must exist before the code that
 * reads those variables runs. Modal dialogs are answered from a wxWidgets hook, so a test need not
 * wait for a user.
 */
#include "fixture_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include <wx/filename.h>
#include <wx/msgdlg.h>

namespace talvix::test {

InstallFolderFixture::InstallFolderFixture() {
    char pattern[] = "/tmp/talvix-shutdown-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    m_root = made ? made : "";
    ::chmod(m_root.c_str(), 0755);
    ::setenv("TALVIX_DATA_DIR", m_root.c_str(), 1);
    ::setenv("TALVIX_JOURNAL", JournalPath().c_str(), 1);
}

InstallFolderFixture::~InstallFolderFixture() {
    ::unsetenv("TALVIX_JOURNAL");
    ::unsetenv("TALVIX_DATA_DIR");
    // The root is empty when mkdtemp failed; then there is nothing to remove.
    if (!m_root.empty()) wxFileName::Rmdir(wxString::FromUTF8(m_root), wxPATH_RMDIR_RECURSIVE);
}

std::string InstallFolderFixture::MakeFolder(const std::string& sub) {
    const std::string path = m_root + "/" + sub;
    wxFileName::Mkdir(wxString::FromUTF8(path), 0755, wxPATH_MKDIR_FULL);
    return path;
}

std::string InstallFolderFixture::CopyInto(const std::string& from, const std::string& folder,
                                           const std::string& name) {
    const std::string target =
        folder + "/" + (name.empty() ? wxFileName(wxString::FromUTF8(from)).GetFullName().utf8_string() : name);
    wxCopyFile(wxString::FromUTF8(from), wxString::FromUTF8(target));
    return target;
}

bool InstallFolderFixture::WriteFile(const std::string& path, const std::string& text, int mode) {
    {
        // The inner scope closes the stream, and so flushes the text, before chmod sets the final
        // mode, which may lack write permission.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
    }
    return ::chmod(path.c_str(), mode) == 0;
}

std::string InstallFolderFixture::ReadFile(const std::string& path) {
    // A file that can't be opened reads as an empty string, so Journal returns no lines before the
    // first step is written.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> InstallFolderFixture::Journal() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(JournalPath()));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int DialogRecorder::Enter(wxDialog* dialog) {
    Shown entry;
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        entry.caption = box->GetCaption();
        entry.message = box->GetMessage();
    } else if (dialog) {
        entry.caption = dialog->GetTitle();
    }
    shown.push_back(entry);
    // Any value but wxID_NONE makes wxWidgets skip the dialog and return this from ShowModal.
    return m_answer;
}

}  // namespace talvix::test
