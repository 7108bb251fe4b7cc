#pragma once
// The About dialog.
#include <wx/dialog.h>

class QBitmapButton;
class wxLinkText;
class wxPaintEvent;

/// The About dialog, run modally by the caller. Its texts (program name,
/// version, description, rights notice, web site) come from the selected
/// language's information file, read again at every repaint.
class DaxAboutDlg : public wxDialog {
public:
    enum { ID_WEBSITE = 7008, ID_OK = 5100, ID_CLOSED = 5101 };

    /// Creates no window (creation by class name).
    DaxAboutDlg() = default;
    DaxAboutDlg(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);
    ~DaxAboutDlg() override;

    /// The selected language's information file.
    static wxString InformationFilePath();
    /// The web site read by the last repaint (empty until one had it).
    const wxString& GetWebSite() const { return m_webSite; }
    wxLinkText* GetWebSiteLink() const { return m_link; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnWebSite(wxCommandEvent& event);
    void OnClientClosed(wxCommandEvent& event);

    wxLinkText* m_link = nullptr;
    QBitmapButton* m_ok = nullptr;
    wxString m_webSite;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(DaxAboutDlg);
};
