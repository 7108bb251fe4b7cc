#pragma once
// A progress bar with a text drawn centred over it. Drawn by the control
// itself: the native GTK bar gets no paint events to draw the text in.
#include <wx/control.h>
#include <wx/gauge.h>

class DAXGauge : public wxControl {
public:
    DAXGauge() = default;
    DAXGauge(wxWindow* parent, wxWindowID id, int range, const wxString& content,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = wxGA_HORIZONTAL, const wxValidator& validator = wxDefaultValidator,
             const wxString& name = wxASCII_STR(wxGaugeNameStr));

    bool Create(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxGA_HORIZONTAL,
                const wxValidator& validator = wxDefaultValidator,
                const wxString& name = wxASCII_STR(wxGaugeNameStr));

    void SetContent(const wxString& content);
    wxString GetContent() const { return m_content; }

    void SetRange(int range);
    int GetRange() const { return m_range; }
    /// Values outside 0..range are clamped.
    void SetValue(int value);
    int GetValue() const { return m_value; }
    void SetShadowWidth(int width) { m_shadowWidth = width; }
    int GetShadowWidth() const { return m_shadowWidth; }
    void SetBezelFace(int width) { m_bezelFace = width; }
    int GetBezelFace() const { return m_bezelFace; }
    bool IsVertical() const { return HasFlag(wxGA_VERTICAL); }

    /// The part of the client area the bar fills for the current value.
    wxRect GetBarRect() const;
    /// Where the content text is drawn.
    wxPoint GetContentPosition() const;

    /// Colour of the filled part of the bar.
    static wxColour BarColour();

protected:
    wxSize DoGetBestSize() const override;
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnDClick(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

private:
    wxString m_content;
    int m_range = 100;
    int m_value = 0;
    int m_shadowWidth = 0;
    int m_bezelFace = 0;

    wxDECLARE_DYNAMIC_CLASS(DAXGauge);
    wxDECLARE_EVENT_TABLE();
};
