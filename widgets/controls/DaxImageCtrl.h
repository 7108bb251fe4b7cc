#pragma once
// Shows the install folder's "default.jpg", unchanged or in grey.
#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/image.h>

class DaxImageCtrl : public wxControl {
public:
    /// The picture is shown in an area of this size from its top-left corner.
    static constexpr int kPictureWidth = 80;
    static constexpr int kPictureHeight = 100;

    DaxImageCtrl(wxWindow* parent, int id, const wxString& path, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);

    /// Loads "default.jpg" from the install folder; `path` is not used.
    void LoadFile(const wxString& path);
    void DrawGrey();
    void DrawImage();
    int GetMode() const { return m_mode; }
    wxBitmap GetPicture() const { return m_picture; }

    /// Where "default.jpg" is looked for: beside the executable (build tree),
    /// else in <prefix>/share/talvix; empty when neither holds it.
    static wxString FindDefaultPicture();

protected:
    void OnPaint(wxPaintEvent& event);

private:
    wxBitmap m_picture;
    wxBitmap m_grey;
    wxImage m_image;
    int m_mode = 0;

    wxDECLARE_EVENT_TABLE();
};
