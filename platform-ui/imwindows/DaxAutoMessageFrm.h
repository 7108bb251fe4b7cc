#pragma once
// The automatic-reply window: while automatic replies are on it shows the
// text peers get and offers to end them.
#include <wx/frame.h>

class wxStaticText;

/// One window for the process, made when automatic replies start.
class DaxAutoMessageFrm : public wxFrame {
public:
    /// The window; made (hidden) when there is none.
    static DaxAutoMessageFrm* GetInstance();
    /// The window when there is one.
    static DaxAutoMessageFrm* Get();
    /// Shows the window in front of the others and brings it up from the task bar.
    static void ShowOnTop();
    /// Automatic replies started: the window is made or updated and the
    /// main window is asked to bring it to the top (cltEVT_AUTOFRM_SHOW).
    static void Announce();
    /// The status changed otherwise: a window left while replies are off closes.
    static void FollowStatus();

    ~DaxAutoMessageFrm() override;
    /// The reply text the window shows.
    wxString GetShownText() const { return m_shown; }

private:
    DaxAutoMessageFrm();
    void ShowChosenText();
    void OnStop(wxCommandEvent& event);

    wxStaticText* m_text = nullptr;
    wxString m_shown;
};
