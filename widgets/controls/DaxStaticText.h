#pragma once
// A static label that paints its text in a colour of its own on a transparent
// background and can size itself to its text.
#include <wx/control.h>

class DaxStaticText : public wxControl {
public:
    DaxStaticText() = default;
    DaxStaticText(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "staticText");

    bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "staticText");

    void SetLabel(const wxString& label) override;
    void SetFontColour(const wxColour& colour);
    wxColour GetFontColour() const { return m_fontColour; }
    void SetAutoSize(bool autoSize) { m_autoSize = autoSize; }
    bool GetAutoSize() const { return m_autoSize; }
    bool HasTransparentBackground() override { return true; }
    /// Owner-drawn: no themed frame around it.
    wxBorder GetDefaultBorder() const override { return wxBORDER_NONE; }

    virtual void Draw(wxDC& dc);

protected:
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

private:
    wxColour m_fontColour;
    bool m_autoSize = false;

    wxDECLARE_DYNAMIC_CLASS(DaxStaticText);
    wxDECLARE_EVENT_TABLE();
};
