#pragma once
// The window in which the user writes a new short message.
#include <wx/frame.h>
#include <wx/string.h>

class wxTextCtrl;

/// A composer: receivers (comma-separated) and text; Send hands them to the
/// server and closes the window. Owned by wx as a top-level window.
class DaxSmsComposer : public wxFrame {
public:
    DaxSmsComposer(const wxString& receiver, const wxString& text);
    /// Adds `receiver` to the receiver field once.
    void AddReceiver(const wxString& receiver);
    wxString GetReceivers() const;
    wxString GetText() const;

private:
    wxTextCtrl* m_receivers = nullptr;
    wxTextCtrl* m_text = nullptr;
};
