#pragma once
// An owner-drawn label used as a link or a flat text button: its text colour
// follows the mouse, it can show a picture or icon before the text, a tiled
// background, a trailing button picture and a border, wraps its label by
// character, and reports clicks and double clicks to its parent.
#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/icon.h>

enum { wxBITMAP_LEFT = 1, wxBITMAP_RIGHT = 2 };

class wxLinkText : public wxControl {
public:
    wxLinkText() = default;
    wxLinkText(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "wxLinkText");

    bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "wxLinkText");

    void SetNormalColour(const wxColour& colour);
    void SetMouseOverColour(const wxColour& colour) { m_mouseOverColour = colour; }
    void SetMousePressedColour(const wxColour& colour) { m_pressedColour = colour; }
    void SetDisableColour(const wxColour& colour) { m_disabledColour = colour; }
    void SetLinkUnderLine(bool underline) { m_underline = underline; }
    void SetBitmapStyle(long style) { m_bitmapStyle = style; }
    void SetIcon(const wxIcon& icon) { m_icon = icon; }
    void SetBitmap(const wxBitmap& bitmap);
    void SetBkBitmap(const wxBitmap& bitmap);
    void SetBitmapButton(int id, const wxBitmap& bitmap, int offset);
    void RemoveBitmapButton(int id);
    void DrawBorder(bool show, const wxColour& colour);

    /// Sets the label; with `fit` the control is resized to it first.
    void SetLabel(const wxString& label, bool fit);
    void SetLabel(const wxString& label) override { SetLabel(label, false); }

    void SetSize(int x, int y, int width, int height, int mode);
    void SetSize(const wxRect& rect, int mode);
    /// A width with height 0 takes the height of the label wrapped at that width.
    void SetSize(int width, int height);
    void SetSize(const wxSize& size) { SetSize(size.x, size.y); }
    void ReDraw() { Refresh(false); }

    wxColour GetCurrentColour() const { return m_currentColour; }
    wxColour GetNormalColour() const { return m_normalColour; }
    wxColour GetMouseOverColour() const { return m_mouseOverColour; }
    wxColour GetMousePressedColour() const { return m_pressedColour; }
    wxColour GetDisableColour() const { return m_disabledColour; }
    wxColour GetBorderColour() const { return m_borderColour; }
    bool IsBorderShown() const { return m_showBorder; }
    long GetBitmapStyle() const { return m_bitmapStyle; }
    wxBitmap GetBitmap() const { return m_bitmap; }
    wxBitmap GetBkBitmap() const { return m_bkBitmap; }
    bool IsPressed() const { return m_pressed; }
    bool HasTransparentBackground() override { return true; }
    /// Owner-drawn: no themed frame around it.
    wxBorder GetDefaultBorder() const override { return wxBORDER_NONE; }

    /// The font every drawing and fitting step uses (not the window's font).
    wxFont GetLinkFont() const;

    virtual void DrawBorder(wxDC* dc);
    virtual wxSize GetDefaultSize();
    virtual void Draw(wxDC* dc);
    virtual void DrawMouseOver();
    virtual void DrawMouseNormal();
    virtual void DrawMousePress();

protected:
    void OnMouseEvent(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

private:
    /// Lines the label needs at `available` pixels a line.
    static int CountLines(int textWidth, int available);
    void SendToParent(wxEventType type);

    wxColour m_mouseOverColour;
    wxColour m_currentColour;
    wxColour m_borderColour;
    wxColour m_normalColour;
    wxColour m_pressedColour;
    wxColour m_disabledColour;
    wxBitmap m_bitmap;
    wxBitmap m_bkBitmap;
    bool m_showBorder = false;
    long m_bitmapStyle = wxBITMAP_LEFT;
    bool m_pressed = false;
    bool m_underline = false;
    wxIcon m_icon;
    wxBitmap m_buttonBitmap;
    int m_buttonOffset = 0;

    wxDECLARE_DYNAMIC_CLASS(wxLinkText);
    wxDECLARE_EVENT_TABLE();
};
