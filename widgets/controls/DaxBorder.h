#pragma once
// A panel that frames one child window with one-pixel lines, solid or
// dotted, on chosen sides; the child fills the rest.
#include <wx/panel.h>

class DaxBorder : public wxPanel {
public:
    /// Side bits.
    enum { BorderLeft = 1, BorderRight = 2, BorderTop = 4, BorderBottom = 8, BorderAll = 15 };

    DaxBorder() = default;
    DaxBorder(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = BorderAll);

    /// `style` holds the sides only; the panel's own style is fixed.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = BorderAll);

    void SetWindow(wxWindow* window);
    wxWindow* GetWindow() const { return m_window; }
    void SetBorderColour(const wxColour& colour, bool dotted);
    wxColour GetBorderColour() const { return m_colour; }
    bool IsDotted() const { return m_dotted; }
    void SetBorderStyle(long sides);
    long GetSides() const { return m_sides; }

    virtual void DrawVirtualLine(wxPoint from, wxPoint to, wxDC& dc);
    virtual void DrawBorder(wxDC* dc);

protected:
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

private:
    void PlaceWindow();

    wxWindow* m_window = nullptr;  // a child of the panel
    wxColour m_colour = *wxBLACK;
    long m_sides = 0;
    bool m_dotted = false;

    wxDECLARE_EVENT_TABLE();
};
