#pragma once
// A received system message, one window per message id.
#include <map>

#include <wx/frame.h>

/// A received system message, one window per message id.
class SysMsgRecDlg : public wxFrame {
public:
    SysMsgRecDlg(const wxString& id, const wxString& title, const wxString& text);
    ~SysMsgRecDlg() override;

    /// The open window of `id`, or null.
    static SysMsgRecDlg* GetFrame(const wxString& id);

private:
    wxString m_id;
    static std::map<wxString, SysMsgRecDlg*> s_frames;
};
