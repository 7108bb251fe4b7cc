// ScreenDlg's Save As: the picked area written with the image handler of the
// file's extension, replacing an existing file only after a complete save.
#include <sys/stat.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "DaxFileDialog.h"
#include "ScreenDlg.h"

namespace {
wxString CaptureSaveFilter() {
    wxString filter;
    for (wxObjectList::compatibility_iterator node = wxImage::GetHandlers().GetFirst(); node; node = node->GetNext()) {
        const auto* handler = static_cast<wxImageHandler*>(node->GetData());
        if (handler->GetType() == wxBITMAP_TYPE_GIF) continue;
        const wxString ext = handler->GetExtension();
        if (!filter.empty()) filter += "|";
        filter += wxString::Format("%s files (*.%s)|*.%s", ext.Upper(), ext, ext);
    }
    return filter;
}

wxImageHandler* CaptureHandlerOfExtension(const wxString& ext) {
    if (ext.empty()) return nullptr;
    for (wxObjectList::compatibility_iterator node = wxImage::GetHandlers().GetFirst(); node; node = node->GetNext()) {
        auto* handler = static_cast<wxImageHandler*>(node->GetData());
        if (handler->GetExtension().IsSameAs(ext, false)) return handler;
    }
    return nullptr;
}

void TellCaptureFailure(const wxString& message, long style = wxOK) {
    wxMessageBox(message, _("Message:"), style | wxCENTRE, nullptr);
}
}  // namespace

void ScreenDlg::SavePics() {
    DaxFileDialog dialog(this, _("Select Path"), wxEmptyString, wxEmptyString, CaptureSaveFilter(), wxFD_SAVE);
    dialog.SetDirectory(wxGetHomeDir());
    dialog.Centre(wxBOTH);
    if (dialog.ShowModal("SAVE_BITMAP") != wxID_OK) return;
    SavePicsAs(dialog.GetPath());
}

bool ScreenDlg::SavePicsAs(const wxString& path) {
    if (wxFileName::FileExists(path) &&
        wxMessageBox(_("file exists,do you want to overwrite it?"), _("Message:"), wxOK | wxCANCEL | wxCENTRE,
                     nullptr) != wxOK)
        return false;
    wxImageHandler* handler = CaptureHandlerOfExtension(wxFileName(path).GetExt());
    if (!handler) return false;  // no known picture type: nothing is written, the capture stays

    wxString failure;
    if (!SaveReplacing(GetSelectBitamp().ConvertToImage(), path, handler->GetType(), failure)) {
        TellCaptureFailure(failure);
        return false;
    }
    Cancel();
    return true;
}

bool ScreenDlg::SaveReplacing(const wxImage& image, const wxString& path, wxBitmapType type, wxString& failure) {
    wxLogNull quiet;
    // The old file is replaced only by a complete new one: a failed save leaves it as it was.
    const wxFileName target(path);
    const wxString temporary = wxFileName::CreateTempFileName(target.GetPath() + "/." + target.GetName());
    if (temporary.empty() || !image.IsOk() || !image.SaveFile(temporary, type)) {
        if (!temporary.empty()) wxRemoveFile(temporary);
        failure = _("operation failed,maybe it is too large to operate!");
        return false;
    }
    // The temporary file is private; the picture gets the old file's mode or the user's default.
    struct stat old {};
    mode_t mode = 0;
    if (stat(path.fn_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    chmod(temporary.fn_str(), mode);
    if (!wxRenameFile(temporary, path, true)) {
        wxRemoveFile(temporary);
        failure = _("Overwrite failed!");
        return false;
    }
    return true;
}
