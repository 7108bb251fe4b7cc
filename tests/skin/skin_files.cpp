/*
 * Gives a test its own folder, writes files into it and deletes it with its content when the
 * object goes away; a separate function reads a file back unchanged.
 */
#include "skin_files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <wx/dir.h>
#include <wx/filefn.h>

namespace talvix::test {

TempFolder::TempFolder() {
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char pattern[] = "/tmp/talvix-skin-XXXXXX";
    const char* made = mkdtemp(pattern);
    m_path = made ? wxString::FromUTF8(made) : wxString();
}

TempFolder::~TempFolder() {
    if (!m_path.empty() && wxDirExists(m_path)) wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
}

wxString TempFolder::File(const wxString& name) const {
    return m_path + "/" + name;
}

wxString TempFolder::Write(const wxString& name, const std::string& text) const {
    const wxString path = File(name);
    // Creates missing parent folders, so a name such as skins/a.skin works.
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0755, wxPATH_MKDIR_FULL);
    std::ofstream out(path.utf8_str().data(), std::ios::binary);
    out << text;
    return path;
}

std::string ReadFile(const wxString& path) {
    std::ifstream in(path.utf8_str().data(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace talvix::test
