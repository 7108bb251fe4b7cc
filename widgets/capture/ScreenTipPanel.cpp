/*
 * Lays out the tip with fixed positions and refreshes its texts and magnifier picture on request.
 * The constructor builds the labels and keeps a pattern for each changing text; the Show methods
 * fill a pattern through the ScreenGeometry helpers and pass the result to SetIfChanged. Pointer
 * events on the panel or its children go through OnMouse to the parent, so the tip does not block
 * the selection under it.
 */
#include "ScreenTipPanel.h"

#include <vector>

#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "FoundationFiles.h"
#include "ScreenGeometry.h"

ScreenTipPanel::ScreenTipPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxPoint(8, 8), wxSize(324, 231), wxCLIP_SIBLINGS | wxSYSTEM_MENU | wxCLOSE_BOX) {
    SetBackgroundColour(*wxWHITE);
    {
        // Logging is silenced only until this block ends, so later messages appear as usual.
        wxLogNull quiet;  // a missing picture leaves the plain background
        const wxFileName file(daxfoundation::GetInstallFolder() + "/DEFAULT", "screenTipBk.bmp");
        m_background.LoadFile(file.GetFullPath(), wxBITMAP_TYPE_BMP);
    }
    // The patterns stay unfilled in their members. Filling a label's own text would work only
    // once, because the placeholders such as MOUSEX are gone after the first update.
    m_cursorPattern = _("Cursor:(MOUSEX,MOUSEY)");
    m_sizePattern = _("Rect size:(WIDTH,HEIGHT)");
    m_vertexPattern = _("Vertex:(TOPX,TOPY)");
    m_pixelPattern = _("Pixel RGB(RED,GREEN,BLUE)");
    m_htmlPattern = "HTML(#FFFFFF)";

    new wxStaticText(this, wxID_ANY, _("Press ESC or double click non-choose area to quit"), wxPoint(7, 6),
                     wxDefaultSize, 0, "WxStaticText1");
    new wxStaticText(this, wxID_ANY, _("Select range by draging mouse"), wxPoint(7, 26), wxDefaultSize, 0,
                     "WxStaticText1");
    new wxStaticText(this, wxID_ANY, _("Double click in the area you choosed to save the image"), wxPoint(7, 46),
                     wxDefaultSize, 0, "WxStaticText1");
    new wxStaticBox(this, 1004, _("Capture screen"), wxPoint(7, 66), wxSize(312, 151));
    // The blank bitmap gives the control its size from the start; GetMagnifierSize reads that size
    // back from the control.
    m_magnifier = new wxStaticBitmap(this, 1010, wxBitmap(132, 132), wxPoint(182, 77), wxSize(132, 132));
    // Not disabled as the Part has it: on GTK an insensitive control swallows
    // the pointer, and the tip must let it through to the capture.
    m_rgb = new wxStaticText(this, 1006, m_pixelPattern, wxPoint(17, 87), wxDefaultSize, 0, "m_RgbTipCtrl");
    m_html = new wxStaticText(this, 1003, m_htmlPattern, wxPoint(17, 106), wxDefaultSize, 0, "m_ColourHtml");
    m_vertex = new wxStaticText(this, 1007, m_vertexPattern, wxPoint(17, 141), wxDefaultSize, 0, "m_TopPosition");
    m_size = new wxStaticText(this, 1008, m_sizePattern, wxPoint(17, 166), wxDefaultSize, 0, "m_rectSize");
    m_cursor = new wxStaticText(this, 1009, m_cursorPattern, wxPoint(17, 191), wxDefaultSize, 0, "m_MousePosition");
    Bind(wxEVT_PAINT, &ScreenTipPanel::OnPaint, this);
    // The tip lies over the frozen screen: the pointer over it still selects
    // (and its first motion moves the tip aside).
    std::vector<wxWindow*> surfaces = {this};
    // Mouse events do not climb from a child to its parent by themselves, so each label, the box
    // and the picture need the handlers as well as the panel. Children must therefore be created
    // above this loop.
    for (wxWindow* child : GetChildren()) surfaces.push_back(child);
    for (wxWindow* surface : surfaces) {
        surface->Bind(wxEVT_MOTION, &ScreenTipPanel::OnMouse, this);
        surface->Bind(wxEVT_LEFT_DOWN, &ScreenTipPanel::OnMouse, this);
        surface->Bind(wxEVT_LEFT_UP, &ScreenTipPanel::OnMouse, this);
        surface->Bind(wxEVT_LEFT_DCLICK, &ScreenTipPanel::OnMouse, this);
        surface->Bind(wxEVT_RIGHT_UP, &ScreenTipPanel::OnMouse, this);
    }
}

void ScreenTipPanel::OnMouse(wxMouseEvent& event) {
    // The handler is bound on this panel for all surfaces, so the event object tells which one the
    // position is relative to.
    auto* source = dynamic_cast<wxWindow*>(event.GetEventObject());
    wxMouseEvent forwarded(event);
    // Goes through screen coordinates: with the panel at (8, 8), a point (3, 4) in the label at
    // (17, 87) becomes (28, 99) in the parent.
    forwarded.SetPosition(GetParent()->ScreenToClient((source ? source : this)->ClientToScreen(event.GetPosition())));
    // Object and id are changed along with the position, so the parent's handlers see an event of
    // their own window.
    forwarded.SetEventObject(GetParent());
    forwarded.SetId(GetParent()->GetId());
    GetParent()->GetEventHandler()->ProcessEvent(forwarded);
}

void ScreenTipPanel::OnPaint(wxPaintEvent&) {
    // The paint DC is created even when there is no picture to draw, because a paint handler must
    // create one.
    wxPaintDC dc(this);
    if (!m_background.IsOk()) return;
    const wxSize size = GetClientSize();
    if (m_background.GetSize() == size) {
        dc.DrawBitmap(m_background, 0, 0);
    } else {
        // Scales a temporary copy at each paint; m_background keeps its original pixels for the
        // next size.
        dc.DrawBitmap(wxBitmap(m_background.ConvertToImage().Scale(size.x, size.y)), 0, 0);
    }
}

void ScreenTipPanel::SetIfChanged(wxStaticText* label, const wxString& text) {
    // Pointer motion can bring the same text many times; skipping it saves a needless relabel and
    // redraw.
    if (!label->GetLabel().IsSameAs(text, false)) label->SetLabel(text);
}

void ScreenTipPanel::SetMagnifierBitmap(const wxBitmap& bitmap) {
    m_magnifier->SetBitmap(bitmap);
}

wxSize ScreenTipPanel::GetMagnifierSize() const {
    return m_magnifier->GetSize();
}

void ScreenTipPanel::ShowCursorPosition(const wxPoint& point) {
    SetIfChanged(m_cursor, screencapture::CursorText(m_cursorPattern, point));
}

void ScreenTipPanel::ShowSelectionRect(const wxRect& rect) {
    // Size and vertex come from the same rectangle and are updated together, so the two labels
    // describe one selection.
    SetIfChanged(m_size, screencapture::SizeText(m_sizePattern, rect));
    SetIfChanged(m_vertex, screencapture::VertexText(m_vertexPattern, rect));
}

void ScreenTipPanel::ShowPixelColour(const wxColour& colour) {
    // Both labels show the same colour, once as RGB numbers and once in HTML form.
    SetIfChanged(m_rgb, screencapture::PixelText(m_pixelPattern, colour));
    SetIfChanged(m_html, screencapture::HtmlColourText(m_htmlPattern, colour));
}

// The getters read the controls themselves, so they return what is displayed, including an
// unfilled pattern before the first update.
wxString ScreenTipPanel::GetCursorText() const { return m_cursor->GetLabel(); }
wxString ScreenTipPanel::GetSizeText() const { return m_size->GetLabel(); }
wxString ScreenTipPanel::GetVertexText() const { return m_vertex->GetLabel(); }
wxString ScreenTipPanel::GetPixelText() const { return m_rgb->GetLabel(); }
wxString ScreenTipPanel::GetHtmlText() const { return m_html->GetLabel(); }
wxBitmap ScreenTipPanel::GetMagnifierBitmap() const { return m_magnifier->GetBitmap(); }
