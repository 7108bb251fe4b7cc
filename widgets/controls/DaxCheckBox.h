#pragma once
// A check box drawn from two built-in 13 x 12 pictures with its label beside
// them; it can size itself to its label.
#include <wx/bitmap.h>
#include <wx/checkbox.h>
#include <wx/control.h>

class DaxCheckBox : public wxControl {
public:
    DaxCheckBox() = default;
    DaxCheckBox(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0,
                const wxString& name = wxASCII_STR(wxCheckBoxNameStr));

    bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0,
                const wxString& name = wxASCII_STR(wxCheckBoxNameStr));

    /// Stores the value and sends wxEVT_CHECKBOX (also when unchanged and when
    /// called from code); the event's integer carries the value.
    void SetValue(bool value);
    bool GetValue() const { return m_value; }
    bool IsChecked() const { return m_value; }
    void SetAutoSize(bool autoSize) { m_autoSize = autoSize; }
    bool GetAutoSize() const { return m_autoSize; }
    bool HasFocusMark() const { return m_focus; }

    void SetLabel(const wxString& label) override;
    virtual void Draw(wxDC& dc);

    /// The built-in pictures (no mask).
    static wxBitmap CheckedBitmap();
    static wxBitmap UncheckedBitmap();

    bool HasTransparentBackground() override { return true; }
    /// Owner-drawn: no themed frame around it.
    wxBorder GetDefaultBorder() const override { return wxBORDER_NONE; }

protected:
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnMouseEvents(wxMouseEvent& event);
    void OnCheckBox(wxCommandEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);

private:
    bool m_value = false;
    bool m_autoSize = false;
    bool m_focus = false;
    wxBitmap m_bitmap;

    wxDECLARE_DYNAMIC_CLASS(DaxCheckBox);
    wxDECLARE_EVENT_TABLE();
};
