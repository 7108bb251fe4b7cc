#pragma once
// A source of tips with a current line index that can step back as well as forward.
#include <wx/window.h>  // wx/tipdlg.h needs it first
#include <wx/tipdlg.h>

class DaxTipProvider : public wxTipProvider {
public:
    explicit DaxTipProvider(unsigned int currentTip) : wxTipProvider(currentTip) {}
    DaxTipProvider(const DaxTipProvider& other) : wxTipProvider(other.GetCurrentTip()) {}
    DaxTipProvider& operator=(const DaxTipProvider& other);
    ~DaxTipProvider() override;

    wxString GetTip() override = 0;
    /// Gives every line a chance to change before it is looked at; the
    /// toolkit's own hook is no longer virtual, so this slot is ours.
    virtual wxString PreprocessTip(const wxString& tip) { return tip; }
    virtual wxString GetPreTip() = 0;

protected:
    void SetCurrentTip(size_t index) { m_currentTip = index; }
};
