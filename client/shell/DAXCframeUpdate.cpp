// The main window's software-update check and its answers.
#include "DAXCframe.h"

#include <wx/dynlib.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "CheckThread.h"
#include "ForceQuit.h"
#include "InstallPaths.h"
#include "SelfUpdate.h"

void DAXCframe::CheckUpdate() {
    CheckThread* check = CheckThread::GetInstance();
    check->SetTarget(this);
    check->Start();
}

void DAXCframe::OnCheckNoUpdate(wxCommandEvent&) {
    if (!m_isManualUpdate) return;
    // Cleared before the box: the start-up check's answer, handled inside
    // the box's own loop, is not told a second time.
    m_isManualUpdate = false;
    wxMessageBox(_("You need not update for your version is up-to-date!"), _("Software Update"),
                 wxOK | wxSTAY_ON_TOP);
}

void DAXCframe::updateOnlineCheck(wxCommandEvent&) {
    m_isManualUpdate = false;
    wxLogNull quiet;
    const int answer = wxMessageBox(_("Updates found, update now?"), _("Software Update"),
                                    wxOK | wxCANCEL | wxSTAY_ON_TOP);
    if (answer != wxOK) return;
    const wxString path = CheckThread::LibraryPath();
    if (!talvix::shell::IsPrivateFolder(wxFileName(path).GetPath())) return;
    wxDynamicLibrary library;
    if (!library.Load(path, wxDL_NOW | wxDL_VERBATIM)) return;
    auto updateAndExit = reinterpret_cast<UpdateAndExitFunc>(library.GetSymbol("wxUpdateAndExit"));
    if (!updateAndExit) return;
    updateAndExit();
    SetForceQuit(true);
    Close(true);
}
