/*
 * Shows tips from a provider in a skinned dialog and steps through them in both directions. The
 * two event handlers only forward to SetTipText and SetPrevTipText, which are public, so a caller
 * can change the tip without a button event.
 */
#pragma once
// The skinned tip-of-the-day dialog.
#include <wx/dialog.h>

class DaxTipProvider;
class wxCheckBox;
class wxTextCtrl;

class QTipDialog : public wxDialog {
public:
    enum { ID_NEXT_TIP = 32000, ID_PREV_TIP = 32001 };

    /// Shows the first tip of `tipProvider` (not owned).
    QTipDialog(wxWindow* parent, DaxTipProvider* tipProvider, bool showAtStartup);
    ~QTipDialog() override;

    bool ShowTipsOnStartup() const;
    void SetTipText();
    void SetPrevTipText();
    wxString GetTipText() const;

protected:
    void OnNextTip(wxCommandEvent&) { SetTipText(); }
    void OnPrevTip(wxCommandEvent&) { SetPrevTipText(); }
    void OnPaint(wxPaintEvent& event);

private:
    wxWindow* MakeButton(int id, const char* prefix, const char* disabledSuffix, const wxString& label);

    // Held as a plain pointer, so the provider must still exist whenever the dialog asks it for a
    // tip.
    DaxTipProvider* m_tipProvider;
    wxTextCtrl* m_text = nullptr;
    wxCheckBox* m_checkbox = nullptr;
};
