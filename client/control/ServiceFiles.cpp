/*
 * Installs and removes two per-user D-Bus files, one that lets the bus start the client and one
 * that describes its interface. Writing and removing share the same path functions, so both act on
 * the same places. Each file is written to a temporary sibling and then renamed over the target.
 */
#include "ServiceFiles.h"

#include <climits>
#include <cstdlib>

#include <unistd.h>

#include <wx/ffile.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "AutomationInterfaceXml.h"
#include "AutomationSwitches.h"

namespace talvix::automation {
namespace {

bool WriteAtomically(const wxString& path, const wxString& text, wxString* error) {
    if (!wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) {
        *error = "cannot create the folder of " + path;
        return false;
    }
    // The sibling lies in the target's own folder, so the rename stays on one file system and a
    // reader sees the old file or the new one, not half of one.
    const wxString temporary = path + ".tmp";
    {
        wxFFile out(temporary, "w");
        const wxScopedCharBuffer utf8 = text.utf8_str();
        // Close is part of the test because buffered data may fail to reach the disk only then.
        if (!out.IsOpened() || out.Write(utf8.data(), utf8.length()) != utf8.length() || !out.Close()) {
            *error = "cannot write " + temporary;
            wxRemoveFile(temporary);
            return false;
        }
    }
    if (!wxRenameFile(temporary, path, true)) {
        *error = "cannot replace " + path;
        wxRemoveFile(temporary);
        return false;
    }
    return true;
}

bool RemoveIfPresent(const wxString& path, wxString* error) {
    // The symlink flag makes a link count by itself, so one whose target is gone is still removed.
    if (!wxFileName::Exists(path, wxFILE_EXISTS_REGULAR | wxFILE_EXISTS_SYMLINK)) return true;
    if (wxRemoveFile(path)) return true;
    *error = "cannot remove " + path;
    return false;
}

}  // namespace

wxString DBusDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    wxFileName folder;
    // A relative value is ignored like an unset one; "/data" gives "/data/dbus-1".
    if (data && *data == '/') {
        folder = wxFileName::DirName(wxString::FromUTF8(data));
    } else {
        folder = wxFileName::DirName(wxFileName::GetHomeDir());
        folder.AppendDir(".local");
        folder.AppendDir("share");
    }
    folder.AppendDir("dbus-1");
    return folder.GetPath();
}

wxString ServiceFilePath() {
    return wxFileName(DBusDataFolder() + "/services", wxString(kBusName) + ".service").GetFullPath();
}

wxString InterfaceFilePath() {
    return wxFileName(DBusDataFolder() + "/interfaces", wxString(kBusName) + ".xml").GetFullPath();
}

wxString QuoteForExec(const wxString& path) {
    wxString quoted = path;
    // Closes the quote, adds an escaped quote and reopens: it's becomes 'it'\''s'.
    quoted.Replace("'", "'\\''");
    return "'" + quoted + "'";
}

bool WriteServiceFiles(const wxString& program, wxString* error) {
    // A line break would end the Exec line and start another entry in the file.
    if (program.empty() || program.find_first_of("\r\n") != wxString::npos) {
        *error = "the program path cannot be written to an activation file";
        return false;
    }
    // The switch tells the client a caller started it (no start-up tip).
    const wxString service = wxString("[D-BUS Service]\nName=") + kBusName + "\nExec=" + QuoteForExec(program) + " " +
                             kEmbeddingSwitch + "\n";
    // The activation file comes last, so it is not touched when the interface file fails.
    return WriteAtomically(InterfaceFilePath(), wxString::FromUTF8(kIntrospectionXml), error) &&
           WriteAtomically(ServiceFilePath(), service, error);
}

bool RemoveServiceFiles(wxString* error) {
    // Kept in a variable so that a failure here does not skip the second removal.
    const bool service = RemoveIfPresent(ServiceFilePath(), error);
    return RemoveIfPresent(InterfaceFilePath(), error) && service;
}

wxString OwnProgramPath() {
    char path[PATH_MAX];
    // readlink adds no terminator, so the length goes along; an empty result is refused by
    // WriteServiceFiles.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return wxString();
    return wxString::FromUTF8(path, static_cast<size_t>(length));
}

}  // namespace talvix::automation
