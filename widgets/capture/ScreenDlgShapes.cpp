// ScreenDlg's annotations: shapes, notes, colour and font size.
#include <algorithm>
#include <cstdlib>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include "ScreenDlg.h"
#include "ScreenGeometry.h"

using namespace screencapture;

namespace {
// Manages the annotations: m_current is the shape being made, m_shapes holds the finished ones.
// SetCurrentShape moves the former into the latter and starts a fresh one, so changing tools and
// ending a note both pass through it. While a note is typed, its text lives in m_textBox and
// m_current's start and end give the box's size. Shape points are offsets from m_first, so the
// shapes follow that corner.
wxFont CaptureFontOfSize(const wxFont& base, int points) {
    wxFont font = base.IsOk() ? base : *wxNORMAL_FONT;
    font.SetPointSize(points);
    return font;
}
}  // namespace

// Commits the current shape, then sets up m_current for `kind`. A note still being typed takes its
// text from m_textBox here; an empty one is not committed and its object is reused.
void ScreenDlg::SetCurrentShape(int kind) {
    if (m_current->IsWorthKeeping()) {
        bool commit = true;
        if (m_current->kind == Shape::kText && m_current->text && m_current->text->state == ShapeText::kTyping) {
            const wxString value = m_textBox->GetValue();
            if (value.empty()) {
                commit = false;
            } else {
                m_current->text->text = value;
                m_current->text->state = ShapeText::kDone;
            }
        }
        if (commit) {
            m_shapes.push_back(std::move(m_current));
            m_current = std::make_unique<Shape>();
            m_current->colour = m_colour;
        }
    }
    if (m_textBox->IsShown()) m_textBox->Hide();
    m_current->kind = kind;
    m_current->text.reset();
    if (kind == Shape::kText) {
        m_current->text = std::make_unique<ShapeText>();
        m_current->text->pointSize = m_fontSize;
    }
    // Equal start and end make DrawShape skip the new shape until it is placed.
    m_current->start = m_current->end = wxPoint(0, 0);
    Redraw();
}

void ScreenDlg::SetCurrentColor(const wxColour& colour) {
    m_colour = colour;
    m_current->colour = colour;
    m_textBox->SetForegroundColour(colour);
    if (m_current->kind == Shape::kText) Refresh(false);
}

wxSize ScreenDlg::TextBoxExtent(const wxString& text) const {
    wxCoord w = 0, h = 0;
    const wxFont font = m_textBox->GetFont();
    GetTextExtent(text, &w, &h, nullptr, nullptr, &font);
    return wxSize(w, h);
}

void ScreenDlg::ResizeTextBox() {
    m_textBox->SetSize(std::abs(m_current->end.x - m_current->start.x), std::abs(m_current->end.y - m_current->start.y));
    Refresh(false);
}

// Applies to later notes and to one being typed, whose box is refitted to its text. The text box
// gets the new font first, since TextBoxExtent measures with it.
void ScreenDlg::SetCurrentFontSize(int points) {
    if (points == m_fontSize) return;
    m_fontSize = points;
    m_textBox->SetFont(CaptureFontOfSize(GetFont(), points));
    if (m_textBox->IsShown()) m_textBox->SetFocus();
    if (m_current->kind != Shape::kText || !m_current->text) return;
    ShapeText& note = *m_current->text;
    note.pointSize = points;
    if (note.state != ShapeText::kTyping) return;

    note.text = m_textBox->GetValue();
    int widest = 0;
    wxStringTokenizer lines(note.text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens()) widest = std::max(widest, TextBoxExtent(lines.GetNextToken()).x);
    const wxRect selection = GetSelectRect();
    const int right = SelectionRight(), bottom = SelectionBottom();
    if (widest > std::abs(m_current->end.x - m_current->start.x)) {
        if (selection.x + m_current->end.x + widest > right)
            m_current->end.x = right - selection.x;
        else
            m_current->end.x = m_current->start.x + widest + 2;
    }
    // The wrapped line count in the stock face (the Part's face is missing on Linux).
    wxMemoryDC measuring;
    measuring.SetFont(CaptureFontOfSize(*wxNORMAL_FONT, note.pointSize));
    // WrapLines also puts line feeds into note.text, but only the count is used: SetCurrentShape
    // overwrites the text with the box's value on commit.
    const int lineCount = WrapLines(note.text, std::abs(m_current->end.x - m_current->start.x) - 2,
                                    [&](const wxString& line) { return measuring.GetTextExtent(line).x; });
    const int lineHeight = TextBoxExtent("Ij").y;
    int y = selection.y + m_current->start.y;
    // One line height per wrapped line, stopping short of the selection's bottom: from 100 with
    // height 20 and bottom 150, three lines end at 140.
    for (int k = 0; k < lineCount && y + lineHeight < bottom; ++k) y += lineHeight;
    m_current->end.y = y - selection.y;
    ResizeTextBox();
}

// A note being typed is committed first, so that the pop below removes it; an empty note is not
// committed, and the last finished shape goes instead.
void ScreenDlg::UnDoShape() {
    if (m_current->kind == Shape::kText) SetCurrentShape(Shape::kText);
    if (m_shapes.empty()) return;
    m_shapes.pop_back();
    Redraw();
}

void ScreenDlg::RemoveAllShapes() {
    m_shapes.clear();
}

// Sets the pen but not the brush: rectangles, ellipses and note frames are filled with whatever
// brush the caller left in `dc`.
void ScreenDlg::DrawShape(wxDC* dc, Shape* shape) {
    if (!shape || shape->kind == Shape::kNone || shape->start == shape->end) return;
    dc->SetPen(wxPen(shape->colour, 1, wxPENSTYLE_SOLID));
    const wxPoint p1 = m_first + shape->start, p2 = m_first + shape->end;
    const wxRect r = RectFromCorners(p1, p2);
    switch (shape->kind) {
        case Shape::kRectangle: dc->DrawRectangle(r); break;
        case Shape::kEllipse: dc->DrawEllipse(r); break;
        case Shape::kArrow: {
            dc->DrawLine(p1, p2);
            const auto [a, b] = ArrowHead(p1, p2);
            dc->DrawLine(p2, a);
            dc->DrawLine(p2, b);
            break;
        }
        case Shape::kText: {
            if (!shape->text) break;
            const wxRect clip = wxRect(r).Inflate(1);
            dc->SetClippingRegion(clip);
            if (shape->text->state == ShapeText::kTyping) {
                dc->SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT_DASH));
                dc->DrawRectangle(r);
            } else if (shape->text->state == ShapeText::kDone) {
                dc->SetFont(CaptureFontOfSize(GetFont(), shape->text->pointSize));
                dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
                dc->SetTextForeground(shape->colour);
                wxString text = shape->text->text;
                text.Replace("\r", "\n");
                dc->DrawLabel(text, r, wxALIGN_LEFT | wxALIGN_TOP);
            }
            dc->DestroyClippingRegion();
            break;
        }
        default: break;
    }
}

// Handles event 1 only, for which `point` must be a wxPoint in window coordinates. On an idle note
// the press opens the text box there; on a note being typed it commits the note and leaves a new
// one.
void ScreenDlg::DoTextShapeEvent(Shape* shape, int event, void* point) {
    if (!shape || event != 1 || shape->kind != Shape::kText || !shape->text || !point) return;
    const wxPoint press = *static_cast<wxPoint*>(point);
    if (shape->text->state == ShapeText::kIdle) {
        shape->text->state = ShapeText::kTyping;
        wxCoord w = 0, h = 0;
        const wxFont font = CaptureFontOfSize(GetFont(), shape->text->pointSize);
        GetTextExtent("Testj", &w, &h, nullptr, nullptr, &font);
        shape->start = press - m_first;
        shape->end = shape->start + wxPoint(w, h);
        m_textBox->ChangeValue(wxEmptyString);
        m_textBox->SetSize(press.x, press.y, w, h);
        m_textBox->Show();
        m_textBox->SetFocus();
        Refresh(false);
    } else if (shape->text->state == ShapeText::kTyping) {
        SetCurrentShape(Shape::kText);
    }
}

// Runs before the control inserts the key and grows m_current->end if the text needs it; the
// caller then resizes the box. False means the selection has no room left and the key must be
// dropped.
bool ScreenDlg::AcceptNoteKey(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const wxRect selection = GetSelectRect();
    const int right = SelectionRight(), bottom = SelectionBottom();
    Shape& note = *m_current;
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        const int lineHeight = TextBoxExtent("Ij").y;
        if (selection.y + note.end.y + lineHeight > bottom) return false;
        note.end.y += lineHeight;
        return true;
    }
    // The new character is measured at the end of the last line, wherever the caret stands.
    wxString lastLine = m_textBox->GetValue().AfterLast('\n');
    lastLine += wxUniChar(event.GetUnicodeKey() != WXK_NONE ? event.GetUnicodeKey() : key);
    const wxSize extent = TextBoxExtent(lastLine);
    const int boxWidth = std::abs(note.end.x - note.start.x);
    // Keeps m_fontSize - 2 pixels free: with size 12 and a box 40 wide, a line of 30 fits, while
    // one of 35 widens the box to 45.
    if (extent.x <= boxWidth - (m_fontSize - 2)) return true;
    const int oldEndX = note.end.x;
    note.end.x = note.start.x + m_fontSize - 2 + extent.x;
    if (selection.x + note.end.x <= right) return true;
    // No room to the right: the old width comes back, and the box grows down by a line unless its
    // lines already fit.
    note.end.x = oldEndX;
    if (m_textBox->GetNumberOfLines() * extent.y + 5 <= std::abs(note.end.y - note.start.y)) return true;
    if (selection.y + note.end.y + extent.y <= bottom) {
        note.end.y += extent.y;
        return true;
    }
    return false;
}

void ScreenDlg::OnChar(wxKeyEvent& event) {
    if (m_current->kind != Shape::kText) {
        Refresh(false);
        event.Skip();
        return;
    }
    const int key = event.GetKeyCode();
    switch (key) {
        case WXK_BACK:
        case WXK_DELETE:
        case WXK_END:
        case WXK_HOME:
        case WXK_LEFT:
        case WXK_UP:
        case WXK_RIGHT:
        case WXK_DOWN:
        case WXK_INSERT: event.Skip(); return;
        case WXK_PAGEUP:
        case WXK_PAGEDOWN: return;
        default: break;
    }
    // Returning without Skip keeps the key from the text box.
    if (event.ControlDown()) return;
    if (!AcceptNoteKey(event)) return;
    // Resized before Skip, so the box is already large enough when the character goes in.
    ResizeTextBox();
    event.Skip();
}
