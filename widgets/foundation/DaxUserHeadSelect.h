#pragma once
// The avatar picker: browse for a picture, choose the part to keep, get it
// back at the preview's size.
#include <wx/bitmap.h>
#include <wx/dialog.h>

class DaxBmpPanel;
class wxStaticBitmap;

class DaxUserHeadSelect : public wxDialog {
public:
    enum { ID_BROWSE = 9020, ID_CANCEL = 9021, ID_OK = 9022, ID_VIEW = 10018 };

    DaxUserHeadSelect();
    /// Always 550 x 420; the size argument is not used.
    DaxUserHeadSelect(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);

    /// Builds the controls and centres the dialog; creates the dialog window
    /// first when the default constructor was used.
    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);
    void Init() {}
    void CreateControls();

    /// The chosen picture: empty until OK.
    wxBitmap GetBitmap() const { return m_bitmap; }
    DaxBmpPanel* GetPanel() const { return m_view; }
    wxStaticBitmap* GetPreview() const { return m_preview; }
    void LoadImageW(const wxImage& image);
    /// A new standard ratio; the preview keeps its width PW and takes the
    /// height PW x height / width (at least 1).
    void SetBitmapScale(int width, int height);
    /// The preview height SetBitmapScale gives for a preview `previewWidth` wide.
    static int PreviewHeight(int previewWidth, int width, int height);

    void OnLoadImage(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);

private:
    wxBitmap m_bitmap;
    wxStaticBitmap* m_preview = nullptr;
    DaxBmpPanel* m_view = nullptr;

    wxDECLARE_DYNAMIC_CLASS(DaxUserHeadSelect);
};
