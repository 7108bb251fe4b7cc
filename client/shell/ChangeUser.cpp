#include "ChangeUser.h"

#include <spawn.h>
#include <unistd.h>

#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "ChatConfig.h"
#include "DAXCframe.h"
#include "DaxZoomConfig.h"
#include "ForceQuit.h"
#include "InstallPaths.h"
#include "OuterLinkerManager.h"
#include "wxIniFileEx.h"

namespace talvix::shell {

wxString RestartCommandValue(long pid, const wxString& program) {
    return wxString::Format("%ld \"%s\"", pid, program);
}

bool WriteRestartHandOver(const wxString& ini, const wxString& seed, const wxString& restartProgram, long pid,
                          const wxString& program) {
    if (!wxFileName::FileExists(ini) && !seed.empty() && wxFileName::FileExists(seed)) {
        wxLogNull quiet;  // a failed copy leaves a file the ini writer creates
        wxCopyFile(seed, ini, false);
    }
    if (!wxFileName::FileExists(restartProgram)) return false;
    wxIniFileEx file(ini);
    if (!file.IsInitOk()) return false;
    file.SetString("restart", "command", RestartCommandValue(pid, program), true);
    return file.SaveFile(wxEmptyString);
}

wxString OwnExecutable() {
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return n > 0 ? wxString::FromUTF8(buffer.data(), static_cast<size_t>(n)) : wxString();
}

wxString RestartProgramPath() {
    const wxString self = OwnExecutable();
    return self.empty() ? wxString() : wxFileName(wxFileName(self).GetPath(), "talvix-restart").GetFullPath();
}

wxString RestartFilePath() {
    return wxFileName(talGetAppFolder(), "restart.ini").GetFullPath();
}

wxString RestartSeedPath() {
    return InstallPath("restart.ini");
}

void StartRestartProgram(const wxString& restartProgram, const wxString& ini) {
    // Started apart from wx: the restart program waits for this process to
    // end, so wx would keep its record of an asynchronous child until exit
    // and leave it behind.
    const wxCharBuffer program = restartProgram.fn_str();
    const wxCharBuffer file = ini.fn_str();
    char* argv[] = {const_cast<char*>(program.data()), const_cast<char*>(file.data()), nullptr};
    pid_t pid = 0;
    // The client's descriptors (its session's socket) stay with the client.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const int spawned = posix_spawn(&pid, program.data(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) wxLogWarning(_("Cannot start %s."), restartProgram);
}

}  // namespace talvix::shell

void DAXCframe::OnChangeUser(wxCommandEvent&) {
    wxMessageDialog ask(this, _("Are you sure to login with another user account?"), _("Confirm:"),
                        wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION | wxSTAY_ON_TOP);
    if (ask.ShowModal() != wxID_YES) return;
    // The restarted client must not sign in with this account by itself.
    if (GetConfig_UserAutoLogin() == 1) SetConfig_UserAutoLogin(2);
    OuterLinkerManager::GetInstance()->Release();
    DaxZoomConfig::Release();
    using namespace talvix::shell;
    const wxString ini = RestartFilePath();
    const wxString restart = RestartProgramPath();
    // A file that cannot be written still leaves the restart program to report it.
    WriteRestartHandOver(ini, RestartSeedPath(), restart, static_cast<long>(wxGetProcessId()), OwnExecutable());
    if (wxFileName::FileExists(restart)) StartRestartProgram(restart, ini);
    SetForceQuit(true);
    Close(false);
}
