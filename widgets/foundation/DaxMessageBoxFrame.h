#pragma once
// The skinned frame behind DaxMessageBox.
#include <memory>
#include <vector>

#include <wx/frame.h>

#include "BitmapPanelRenderer.h"
#include "DaxMessageBox.h"

class wxPanel;
class wxWindowDisabler;

/// Shows a message with an icon and the skin buttons its style asks for; it
/// keeps the rest of the application disabled until a button or a close
/// request ends it, and then destroys itself.
class DaxMessageBoxFrame : public wxFrame {
public:
    /// Skin buttons of the "DaxMessageBox_Panel" panel.
    enum { ID_OK = 1001, ID_CANCEL = 1002, ID_YES = 1003, ID_NO = 1004 };

    DaxMessageBoxFrame(wxWindow* parent, const wxString& message, const wxString& caption,
                       DaxMessageBox_Style style, DaxMessageBox_Icon icon);
    ~DaxMessageBoxFrame() override;

    /// Disables every other top-level window, then shows the frame on top.
    void ShowModeless();

    /// The skin buttons a style shows, left to right.
    static std::vector<int> ButtonsOf(DaxMessageBox_Style style);

    wxString GetMessage() const { return m_message; }
    wxString GetCaption() const { return m_caption; }
    DaxMessageBox_Style GetStyle() const { return m_style; }
    DaxMessageBox_Icon GetIconKind() const { return m_icon; }
    /// The id of the button that ended the box, 0 while it is up or after a close request.
    int GetResult() const { return m_result; }
    BitmapPanelRenderer& GetRenderer() { return m_renderer; }

private:
    void CreateControls();
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void End(int result);

    wxPanel* m_panel = nullptr;
    BitmapPanelRenderer m_renderer;
    DaxMessageBox_Style m_style;
    DaxMessageBox_Icon m_icon;
    wxString m_caption;
    wxString m_message;
    std::unique_ptr<wxWindowDisabler> m_disabler;
    int m_result = 0;
};
