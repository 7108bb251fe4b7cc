/*
 * Finds default.jpg near the executable, keeps it as an image and a bitmap, and paints the bitmap
 * or a grey copy according to m_mode. DrawGrey and DrawImage switch the mode and ask for a
 * repaint, DrawGrey first making the copy if there is none yet; OnPaint does the drawing.
 */
#include "DaxImageCtrl.h"

#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

wxBEGIN_EVENT_TABLE(DaxImageCtrl, wxControl)
    EVT_PAINT(DaxImageCtrl::OnPaint)
wxEND_EVENT_TABLE()

DaxImageCtrl::DaxImageCtrl(wxWindow* parent, int id, const wxString& path, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_SIMPLE, wxDefaultValidator, wxASCII_STR(wxControlNameStr)) {
    LoadFile(path);
}

wxString DaxImageCtrl::FindDefaultPicture() {
    const wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    // For /opt/app/bin/prog this tries /opt/app/bin/default.jpg first; dropping the last directory
    // then leads to /opt/app/share/talvix/default.jpg.
    const wxFileName beside(exe.GetPath(), "default.jpg");
    if (beside.FileExists()) return beside.GetFullPath();
    wxFileName shared = wxFileName::DirName(exe.GetPath());
    shared.RemoveLastDir();
    shared.AppendDir("share");
    shared.AppendDir("talvix");
    shared.SetFullName("default.jpg");
    if (shared.FileExists()) return shared.GetFullPath();
    return wxString();
}

void DaxImageCtrl::LoadFile(const wxString&) {
    SetBackgroundColour(*wxBLUE);
    const wxString file = FindDefaultPicture();
    if (file.empty()) return;
    wxLogNull quiet;
    wxImage image;
    // On failure the members stay untouched, so a picture loaded before remains.
    if (!image.LoadFile(file, wxBITMAP_TYPE_ANY) || !image.IsOk()) return;
    m_image = image;
    m_picture = wxBitmap(m_image);
    // Drops the grey copy of the previous picture; DrawGrey builds a new one on demand.
    m_grey = wxBitmap();
}

void DaxImageCtrl::DrawGrey() {
    if (!m_grey.IsOk() && m_image.IsOk()) m_grey = wxBitmap(m_image.ConvertToGreyscale(0.299, 0.587, 0.114));
    m_mode = 1;
    Refresh(true);
}

void DaxImageCtrl::DrawImage() {
    m_mode = 0;
    Refresh(true);
}

void DaxImageCtrl::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    PrepareDC(dc);
    if (!m_picture.IsOk()) return;
    if (m_mode == 1) {
        if (m_grey.IsOk()) dc.DrawBitmap(m_grey, 0, 0, false);
        return;
    }
    // The picture covers a fixed area from its top-left corner, unscaled.
    dc.SetClippingRegion(0, 0, kPictureWidth, kPictureHeight);
    dc.DrawBitmap(m_picture, 0, 0, false);
}
