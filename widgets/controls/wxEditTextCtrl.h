#pragma once
// Text box laid over a tree-list cell while its text is edited.
#include <wx/textctrl.h>

#include "wxTreeListDefs.h"

namespace dax {

/// In-place editor of the tree-list; reports the result to the item area.
class wxEditTextCtrl : public wxTextCtrl {
public:
    wxEditTextCtrl(wxWindow* parent, wxWindowID id, wxTreeListMainWindow* owner, bool* accept,
                   wxString* result, const wxString& value = wxEmptyString,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = 0, const wxValidator& validator = wxDefaultValidator,
                   const wxString& name = wxTextCtrlNameStr);

    void SetStartValue(const wxString& value) { m_startValue = value; }
    void SetAcceptString(bool* accept, wxString* result);
    void SetMainWindow(wxTreeListMainWindow* owner) { m_owner = owner; }
    /// Ends the edit without accepting it: nothing is reported.
    void Cancel();
    bool IsFinished() const { return m_finished; }

    void OnChar(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void EndEditLabel();

private:
    void Finish();

    bool* m_accept;
    wxString* m_res;
    wxTreeListMainWindow* m_owner;
    wxString m_startValue;
    bool m_finished = false;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace dax
