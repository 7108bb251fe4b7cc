#pragma once
// The desk-phone page of the main panel.
#include <map>

#include <wx/panel.h>

class wxListBox;
class wxStaticText;
class wxTextCtrl;

/// Dials through the deployment's desk-phone service with the desk-phone
/// library: a number to call, a second one for a conference, and the lines
/// with the last state the service reported.
class DeskcallUIPanel : public wxPanel {
public:
    explicit DeskcallUIPanel(wxWindow* parent);
    ~DeskcallUIPanel() override;

    /// A line became idle (or busy).
    void ShowLineState(const wxString& number, bool busy);
    /// The page's status line (what it is connected to, or why not).
    wxString GetStatusText() const;
    /// True once the library is loaded and signed in to the service.
    bool IsConnected() const { return m_connected; }

private:
    void Connect();
    void OnCall(wxCommandEvent& event);
    void OnConference(wxCommandEvent& event);
    void SetStatus(const wxString& text);

    wxStaticText* m_status = nullptr;
    wxTextCtrl* m_number = nullptr;
    wxTextCtrl* m_second = nullptr;
    wxListBox* m_lines = nullptr;
    std::map<wxString, bool> m_lineBusy;
    bool m_connected = false;
};

/// The desk-phone page, made as a child of `parent`; null without a parent.
/// The page belongs to `parent`: a page deleted there is made again.
wxWindow* GetDeskcallUIPanel(wxWindow* parent);
