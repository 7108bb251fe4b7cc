/*
 * Maps face keys to files of one folder and back, asking the disk on each call; the reverse lookup
 * ends in the forward one, so both apply the same checks.
 */
#include "FaceSet.h"

#include <sys/stat.h>

#include <wx/dir.h>
#include <wx/filename.h>

#include "FoundationFiles.h"

FaceSet::FaceSet(const wxString& folder)
    : m_folder(folder.empty() ? daxfoundation::GetInstallFolder() + "/locale/faces" : folder) {}

bool FaceSet::IsPlainName(const wxString& key) {
    return !key.empty() && key != "." && key != ".." && key.find('/') == wxString::npos &&
           key.find('\\') == wxString::npos && key.find('\0') == wxString::npos;
}

wxString FaceSet::GetFacePath(const wxString& faceKey) {
    if (!IsPlainName(faceKey)) return wxString();
    const wxString path = wxFileName(m_folder, faceKey).GetFullPath();
    struct stat st {};
    // lstat does not follow links, so a symbolic link is refused here just like a missing file or
    // a directory.
    if (lstat(path.fn_str(), &st) != 0 || !S_ISREG(st.st_mode)) return wxString();
    return path;
}

wxString FaceSet::GetFaceKey(const wxString& picturePath) {
    const wxFileName file(picturePath);
    // DirName drops a trailing separator, so "/a/faces/" and "/a/faces" compare equal; links are
    // not resolved.
    if (file.GetPath() != wxFileName::DirName(m_folder).GetPath()) return wxString();
    const wxString key = file.GetFullName();
    return GetFacePath(key).empty() ? wxString() : key;
}

wxArrayString FaceSet::GetFaceKeys() const {
    wxArrayString keys;
    wxDir dir(m_folder);
    wxString name;
    if (dir.IsOpened() && dir.GetFirst(&name, wxEmptyString, wxDIR_FILES)) do
            keys.Add(name);
        while (dir.GetNext(&name));
    keys.Sort();
    return keys;
}
