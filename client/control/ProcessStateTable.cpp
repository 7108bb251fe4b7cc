/*
 * Keeps a small ini table, shared by the user's client processes, that maps a process id to 1 or
 * 0. Each operation gets the path from OpenAppStateFile, which creates the folder and the file
 * when they are absent, and then works on a fresh wxIniFileEx, so no state is cached between
 * calls. Key changes are made in that object and written out by SaveFile, while ClearAppState
 * removes the file itself.
 */
#include "ProcessStateTable.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <wx/ffile.h>
#include <wx/filename.h>

#include "ChatConfig.h"
#include "InstallPaths.h"
#include "Journal.h"
#include "wxIniFileEx.h"

namespace {

const wxString kStateSection = "TALVIX_CONFIG";
const wxString kTableName = "TalvixConfig.ini";

wxString KeyOf(unsigned long pid) { return wxString::Format("%lu", pid); }

unsigned long ThisProcessWhenZero(unsigned long pid) {
    return pid != 0 ? pid : static_cast<unsigned long>(::getpid());
}

/// Creates `path` with `content` unless it exists; O_EXCL keeps a table
/// another process created meanwhile.
void CreateIfMissing(const wxString& path, const std::string& content) {
    // When another process wins the race this open fails, and the caller goes on with that
    // process's file.
    const int fd = ::open(path.fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return;
    size_t done = 0;
    // write may take fewer bytes than asked: if 100 of 250 are stored, the next round offers the
    // remaining 150.
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

std::string ReadSeed(const wxString& path) {
    std::string content;
    wxFFile in;
    // An absent or unreadable seed yields empty text, and the table is then created empty.
    if (!wxFileName::FileExists(path) || !in.Open(path, "rb")) return content;
    char buffer[4096];
    size_t n = 0;
    while ((n = in.Read(buffer, sizeof buffer)) > 0) content.append(buffer, n);
    return content;
}

void SetState(unsigned long pid, int state) {
    wxIniFileEx table(OpenAppStateFile());
    table.SetInt(kStateSection, KeyOf(ThisProcessWhenZero(pid)), state, true);
    table.SaveFile(wxEmptyString, wxTextFileType_None);
}

}  // namespace

wxString OpenAppStateFile() {
    const wxString folder = wxFileName(talGetAppFolder(), "config").GetFullPath();
    // The FULL flag also creates missing parent folders.
    if (!wxFileName::DirExists(folder)) wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    const wxString path = wxFileName(folder, kTableName).GetFullPath();
    if (!wxFileName::FileExists(path)) {
        // The installed copy seeds the table; the current folder never does.
        const wxString seed = talvix::shell::InstallPath("config/" + kTableName);
        CreateIfMissing(path, ReadSeed(seed));
    }
    return path;
}

void SetAppStart(unsigned long pid) {
    talvix::JournalNote("SetAppStart " + std::to_string(pid));
    SetState(pid, 1);
}

void SetAppStop(unsigned long pid) {
    talvix::JournalNote("SetAppStop " + std::to_string(pid));
    SetState(pid, 0);
}

int GetAppState(unsigned long pid) {
    wxIniFileEx table(OpenAppStateFile());
    // A stopped process and one without a key both give 0, so callers cannot tell them apart.
    return table.GetInt(kStateSection, KeyOf(pid), 0);
}

void DeleteAppState(unsigned long pid) {
    wxIniFileEx table(OpenAppStateFile());
    table.DeleteKey(kStateSection, KeyOf(ThisProcessWhenZero(pid)));
    table.SaveFile(wxEmptyString, wxTextFileType_None);
}

// The next operation that asks for the path creates the table again from the seed.
void ClearAppState() { wxIniFileEx::RemoveFile(OpenAppStateFile()); }

void ClearAppStopState() {
    wxIniFileEx table(OpenAppStateFile());
    // Keys are gathered first and deleted afterwards, so the section is not changed while it is
    // walked. With 100=1, 200=0 and 300=0, the keys 200 and 300 go and 100 stays.
    std::vector<wxString> stopped;
    for (const auto& [key, value] : table.GetSectionItem(kStateSection)) {
        if (value == "0") stopped.push_back(key);
    }
    for (const wxString& key : stopped) table.DeleteKey(kStateSection, key);
    if (!stopped.empty()) table.SaveFile(wxEmptyString, wxTextFileType_None);
}
