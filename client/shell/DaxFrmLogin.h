#pragma once
// The login window: the skinned page shown before sign-in.
#include "DaxPanelBase.h"

class DAXLoginDlg;
class wxLinkText;

/// The login page of the main window: skinned background, "Server Settings"
/// link and the login panel's controls.
class DaxFrmLogin : public DaxPanelBase {
public:
    DaxFrmLogin();
    DaxFrmLogin(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(225, 500), long style = 0);
    ~DaxFrmLogin() override;

    bool Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);
    void CreateControls();
    void Init();

    /// Signs in with the fields (offered to the host).
    void Login();
    void OnCommandLogin(wxCommandEvent& event);
    /// Opens the settings frame on its system page.
    void ShowSet();
    void OnStaticLinkButton(wxCommandEvent& event);

    /// Draws the nine-piece skinned background; nothing when a piece is missing.
    void DrawBg(wxDC& dc);
    /// The same background over any window's client rectangle (the wait panel's too).
    static void DrawBackground(wxDC& dc, const wxRect& client);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnSize(wxSizeEvent& event);

    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);
    static bool ShowToolTips();
    void ChangeLoginBtnLabel();

    DAXLoginDlg* GetLoginDlg() const { return m_loginDlg; }
    wxLinkText* GetSettingsLink() const { return m_settingsLink; }

private:
    void BindEvents();

    DAXLoginDlg* m_loginDlg = nullptr;
    wxLinkText* m_settingsLink = nullptr;

    wxDECLARE_DYNAMIC_CLASS(DaxFrmLogin);
};
