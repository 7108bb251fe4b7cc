#pragma once
// The page shown while a sign-in runs: animation, account and "Cancel".
#include <wx/panel.h>

class DaxAnimationCtrlEx;
class QBitmapButton;
class wxLinkText;
class wxStaticText;

/// The wait page of the main window, on the login page's skinned background.
class DaxWaitPanel : public wxPanel {
public:
    DaxWaitPanel();
    DaxWaitPanel(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    /// Shows or hides the page; the animation plays only while shown.
    bool Show(bool show = true) override;
    /// The account text: "<account>\nlogining", centred.
    void SetAccount(const wxString& account);
    /// A line or two under the account: how the sign-in fares and why (empty: none).
    void SetStatus(const wxString& text);
    /// Back to the login page; the running sign-in goes on.
    void OnCancelLogin(wxCommandEvent& event);

    void CreateControls();
    /// The animation file (empty folder: the core's local folder).
    static wxString GetAnimationPath(const wxString& folder = wxEmptyString);

    DaxAnimationCtrlEx* GetAnimation() const { return m_waitAnimation; }
    wxStaticText* GetAccountInfo() const { return m_accountInfo; }
    wxStaticText* GetStatusInfo() const { return m_statusInfo; }
    QBitmapButton* GetCancelButton() const { return m_cancelButton; }

private:
    void OnSize(wxSizeEvent& event);
    void PlaceStatus();
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    DaxAnimationCtrlEx* m_waitAnimation = nullptr;
    wxStaticText* m_accountInfo = nullptr;
    wxStaticText* m_statusInfo = nullptr;
    QBitmapButton* m_cancelButton = nullptr;
    wxLinkText* m_bottomLink = nullptr;

    wxDECLARE_DYNAMIC_CLASS(DaxWaitPanel);
};
