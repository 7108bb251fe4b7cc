/*
 * Shows a snapshot of the screen in a borderless dialog of the same size, where the user drags out
 * a selection, marks it with shapes and copies the result to the clipboard. Mouse handlers change
 * the corners m_first and m_second and the shape being drawn; Draw then composes picture, frame
 * and shapes in m_buffer, and the changed parts are copied to the window. Shape points are kept
 * relative to m_first, so they follow the selection when it moves. The snapshot is taken in the
 * constructor, and ShowModal gives up without one. Complete and Cancel end the modal run with the
 * result the caller sees.
 */
#include "ScreenDlg.h"

#include <wx/clipbrd.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/region.h>
#include <wx/textctrl.h>

#include "FoundationFiles.h"
#include "ScreenMagnifier.h"
#include "ScreenPointerMotion.h"
#include "ScreenSnapshot.h"
#include "ScreenTipPanel.h"
#include "ScreenToolbarPanel.h"

using namespace screencapture;

namespace {
// OnMenu is bound to the whole range from ID_CAPTURE_SAVE_AS to ID_CAPTURE_COPY, 531 to 535. The
// four context menu commands must stay inside it, and the text box's 536 outside.
enum {
    ID_CAPTURE_SAVE_AS = 531,
    ID_CAPTURE_CLEAR = 533,
    ID_CAPTURE_QUIT = 534,
    ID_CAPTURE_COPY = 535,
    ID_CAPTURE_TEXT_BOX = 536,
    ID_CAPTURE_UNDO = 785,
    ID_CAPTURE_COMPLETE = 786,
    ID_CAPTURE_ESC_EXIT = 10265,
};
}  // namespace

ScreenDlg::ScreenDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Screen dialog", wxDefaultPosition, wxDefaultSize, wxNO_BORDER | wxSTAY_ON_TOP) {
    wxLogNull quiet;  // missing pictures leave the defaults without a word
    SetBackgroundStyle(wxBG_STYLE_PAINT);

    const wxFileName cursorFile(daxfoundation::GetInstallFolder() + "/locale/images", "select.cur");
    m_selectCursor = wxCursor(cursorFile.GetFullPath(), wxBITMAP_TYPE_CUR, 0, 0);
    if (m_selectCursor.IsOk()) SetCursor(m_selectCursor);

    // Taken before the dialog is first shown, so the dialog is not in its own picture.
    m_snapshot = TakeScreenSnapshot(m_snapshotFailure);
    const wxSize screen = m_snapshot.IsOk() ? m_snapshot.GetSize() : wxGetDisplaySize();
    Move(0, 0);
    SetClientSize(screen);

    // Painting, hit testing and the key handlers use m_current without a null check, so it must
    // exist before any event arrives.
    m_current = std::make_unique<Shape>();
    m_current->colour = m_colour;
    m_toolbar = new ScreenToolbarPanel(this);
    m_toolbar->Hide();
    m_textBox = new wxTextCtrl(this, ID_CAPTURE_TEXT_BOX, wxEmptyString, wxPoint(0, 0), wxSize(0, 0),
                               wxTE_MULTILINE | wxNO_BORDER | wxTE_NO_VSCROLL);
    m_textBox->Hide();
    m_textBox->SetForegroundColour(m_colour);
    m_textBox->Bind(wxEVT_CHAR, &ScreenDlg::OnChar, this);
    m_textBox->Bind(wxEVT_KEY_DOWN, &ScreenDlg::OnKeyDown, this);
    SetCurrentFontSize(9);

    m_tip = new ScreenTipPanel(this);
    m_tip->Move(10, 10);
    m_magnifierSize = m_tip->GetMagnifierSize();

    if (m_snapshot.IsOk()) {
        // The image form is converted once here, because the magnifier reads pixels from it on
        // every mouse move. m_snapshot stays as the original that ClearSelect goes back to.
        m_snapshotImage = m_snapshot.ConvertToImage();
        m_working = m_snapshot;
    }

    // Enter is not an accelerator: on GTK accelerators run before the focused
    // control, and Enter must still reach a note being typed (OnCharHook).
    wxAcceleratorEntry keys[] = {{wxACCEL_CTRL, 'Z', ID_CAPTURE_UNDO}};
    SetAcceleratorTable(wxAcceleratorTable(1, keys));

    Bind(wxEVT_MOTION, &ScreenDlg::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &ScreenDlg::OnLeftUp, this);
    Bind(wxEVT_LEFT_DOWN, &ScreenDlg::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &ScreenDlg::OnLeftDClick, this);
    Bind(wxEVT_RIGHT_UP, &ScreenDlg::OnRightUp, this);
    Bind(wxEVT_KEY_DOWN, &ScreenDlg::OnKeyDown, this);
    Bind(wxEVT_CHAR_HOOK, &ScreenDlg::OnCharHook, this);
    Bind(wxEVT_PAINT, &ScreenDlg::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &ScreenDlg::OnErasePaint, this);
    Bind(wxEVT_MENU, &ScreenDlg::OnMenu, this, ID_CAPTURE_SAVE_AS, ID_CAPTURE_COPY);
    Bind(wxEVT_MENU, &ScreenDlg::OnUndo, this, ID_CAPTURE_UNDO);
    Bind(wxEVT_MENU, &ScreenDlg::OnComplete, this, ID_CAPTURE_COMPLETE);
    Bind(wxEVT_MENU, &ScreenDlg::OnEscExit, this, ID_CAPTURE_ESC_EXIT);
    Bind(wxEVT_TEXT_MAXLEN, &ScreenDlg::OnTextMaxLen, this, ID_CAPTURE_TEXT_BOX);

    // Attributes of its own (the defaults, kept): without them each paint
    // asks GTK for the dialog's defaults, which measures all its controls.
    SetOwnFont(GetFont());
    SetOwnForegroundColour(GetForegroundColour());
    SetOwnBackgroundColour(GetBackgroundColour());
    DeliverMotionAfterCrossing(*this);
}

ScreenDlg::~ScreenDlg() = default;

int ScreenDlg::ShowModal() {
    if (!m_snapshot.IsOk()) {
        wxLogWarning("Screen capture: no snapshot of the screen: %s", m_snapshotFailure);
        return wxID_CANCEL;
    }
    // The tip starts on the side away from the pointer.
    wxPoint pointer = wxGetMousePosition() - GetPosition();
    MoveScreenTip(pointer);
    Raise();
    return wxDialog::ShowModal();
}

// Leaves the state as it is whatever is asked, and the false tells the caller that nothing
// changed.
bool ScreenDlg::Enable(bool) {
    return false;
}

// ---- drawing ------------------------------------------------------------------------------

void ScreenDlg::Redraw() {
    Refresh(false);
    // Paints at once instead of waiting for the event loop.
    Update();
}

// Lists what can change over the picture: the strips of the selection frame and the bounds of each
// shape, including the one being drawn. The list is in client coordinates and may reach past the
// window.
std::vector<wxRect> ScreenDlg::OverlayAreas() const {
    std::vector<wxRect> areas = FrameStrips(GetSelectRect());
    for (const auto& shape : m_shapes) areas.push_back(ShapeBounds(m_first + shape->start, m_first + shape->end));
    if (m_current->IsWorthKeeping()) areas.push_back(ShapeBounds(m_first + m_current->start, m_first + m_current->end));
    return areas;
}

// Repaints the places where the overlay was last shown together with those where it is now. If the
// frame's left side goes from x = 100 to x = 110, the strip at 100 gets the picture back and the
// strip at 110 gets the frame; leaving out the old list would leave a trail.
void ScreenDlg::RedrawOverlay() {
    const wxRect view(GetClientSize());
    // Without an off-screen view of the right size there is nothing whole to copy from. The full
    // paint creates it.
    if (!m_buffer.IsOk() || m_buffer.GetSize() != view.GetSize()) {
        Redraw();
        return;
    }
    std::vector<wxRect> areas;
    for (const std::vector<wxRect>& list : {m_shownOverlay, OverlayAreas()})
        for (const wxRect& area : list)
            if (const wxRect visible = area.Intersect(view); !visible.IsEmpty()) areas.push_back(visible);
    // Drawn into the off-screen view first and then copied to the window
    // straight away: only these strips change, and a paint cycle would
    // double-buffer a pixmap as large as all of them together.
    wxRegion damaged;
    for (const wxRect& area : areas) damaged.Union(area);
    wxMemoryDC buffer(m_buffer);
    buffer.SetDeviceClippingRegion(damaged);
    Draw(&buffer, 1);
    buffer.DestroyClippingRegion();
    wxClientDC window(this);
    // Areas may overlap. Each is copied from the finished buffer, so pixels copied twice come out
    // the same.
    for (const wxRect& area : areas) window.Blit(area.GetPosition(), area.GetSize(), &buffer, area.GetPosition());
    // Replaced only now, since the old list was needed above to wipe the previous overlay.
    m_shownOverlay = OverlayAreas();
}

void ScreenDlg::OnPaint(wxPaintEvent&) {
    wxPaintDC window(this);
    const wxSize size = GetClientSize();
    if (!m_buffer.IsOk() || m_buffer.GetSize() != size) m_buffer.Create(size);
    // Only the damaged part is drawn again (an expose after the tip moved,
    // say); the off-screen view stays whole for the strips of a drag.
    const wxRect area = GetUpdateClientRect();
    // What the window shows of the overlay: now also where it is drawn now.
    const std::vector<wxRect> overlay = OverlayAreas();
    // A full repaint leaves nothing of the old overlay, so its list can go. After a partial one,
    // old strips outside the area may still be on the window; they stay listed and the current
    // ones are added.
    if (area.Contains(wxRect(size))) m_shownOverlay.clear();
    m_shownOverlay.insert(m_shownOverlay.end(), overlay.begin(), overlay.end());
    wxMemoryDC buffer(m_buffer);
    buffer.SetClippingRegion(area);
    Draw(&buffer, 1);
    buffer.DestroyClippingRegion();
    window.Blit(area.GetPosition(), area.GetSize(), &buffer, area.GetPosition());
}

void ScreenDlg::OnErasePaint(wxEraseEvent&) {
    // The paint handler covers every pixel; a separate erase would flicker.
}

// Paints from back to front: picture, frame, finished shapes in their order, then the one being
// drawn. GetSelectBitamp passes 0 for withFrame so that the frame and its handles stay out of the
// copied picture.
void ScreenDlg::Draw(wxDC* dc, int withFrame) {
    if (m_working.IsOk()) dc->DrawBitmap(m_working, 0, 0);
    const wxRect selection = GetSelectRect();
    if (selection.width > 0 && selection.height > 0 && withFrame) DrawDragScreen(*dc, selection);
    // DrawDragScreen leaves a white brush behind, which must not fill the shapes.
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    for (const auto& shape : m_shapes) DrawShape(dc, shape.get());
    if (m_current->IsWorthKeeping()) DrawShape(dc, m_current.get());
}

void ScreenDlg::DrawDragScreen(wxDC& dc, wxRect rect) {
    const wxRect r = ReSetRect(rect);
    const int x = r.x, y = r.y, w = r.width, h = r.height;
    dc.SetPen(wxPen(*wxRED, 0, wxPENSTYLE_SOLID));
    // The frame runs one pixel outside the selection, so it covers none of it. With x = 100 and w
    // = 50 its sides are at 99 and 151.
    const wxPoint frame[] = {{x - 1, y - 1}, {x + w + 1, y - 1}, {x + w + 1, y + h + 1}, {x - 1, y + h + 1},
                             {x - 1, y - 1}};
    dc.DrawLines(5, frame);
    dc.SetBrush(*wxWHITE_BRUSH);
    // Each 5-pixel handle is centred on the frame. In the same example the left ones start at 97
    // and the right ones at 149, with centres at 99 and 151; the middle ones start at 100 + 26 - 3
    // = 123, with centre 125.
    const wxPoint handles[] = {
        {x - 3, y - 3},
        {x + w - 1, y - 3},
        {x - 3, y + h - 1},
        {x + w - 1, y + h - 1},
        {x + (w + 2) / 2 - 3, y - 3},
        {x - 3, y + (h + 2) / 2 - 3},
        {x + w - 1, y + (h + 2) / 2 - 3},
        {x + (w + 2) / 2 - 3, y + h - 1},
    };
    for (const wxPoint& at : handles) dc.DrawRectangle(at.x, at.y, 5, 5);
}

// ---- hit testing, cursor, magnifier and tip ----------------------------------------------------

frame_border ScreenDlg::HitTestSelectRect(const wxPoint& point) const {
    return screencapture::HitTestSelectRect(GetSelectRect(), point);
}

// One past the last column: x = 10 and width 5 give 15, while the last selected column is 14.
// SelectionBottom counts rows the same way.
int ScreenDlg::SelectionRight() const {
    const wxRect r = GetSelectRect();
    return r.x + r.width;
}

int ScreenDlg::SelectionBottom() const {
    const wxRect r = GetSelectRect();
    return r.y + r.height;
}

void ScreenDlg::SetCurCursor(frame_border border) {
    switch (border) {
        case kTopEdge:
        case kBottomEdge: SetCursor(wxCursor(wxCURSOR_SIZENS)); break;
        case kTopLeft:
        case kBottomRight: SetCursor(wxCursor(wxCURSOR_SIZENWSE)); break;
        case kTopRight:
        case kBottomLeft: SetCursor(wxCursor(wxCURSOR_SIZENESW)); break;
        case kLeftEdge:
        case kRightEdge: SetCursor(wxCursor(wxCURSOR_SIZEWE)); break;
        case kInside:
            // With a drawing tool chosen, dragging inside draws and leaves the selection where it
            // is, so the sizing cursor appears only without a tool.
            SetCursor(wxCursor(m_current->kind != Shape::kNone ? wxCURSOR_ARROW : wxCURSOR_SIZING));
            break;
        case kOutside:
        default: SetCursor(m_selectCursor.IsOk() ? m_selectCursor : wxNullCursor); break;
    }
}

wxBitmap ScreenDlg::GetSubMaxImage(const wxPoint& centre, const wxSize& source, const wxSize& target) {
    wxColour pixel;
    // MagnifierImage also fills in pixel, which the tip shows as the colour. The source is the
    // snapshot image, so drawn shapes do not appear in the magnifier.
    const wxImage image = MagnifierImage(m_snapshotImage, centre, source, target, pixel);
    m_tip->ShowPixelColour(pixel);
    return wxBitmap(image);
}

wxColour ScreenDlg::GetBkColour(wxDC& dc, wxPoint& point) {
    wxColour colour;
    // Black stands in for a point that cannot be read.
    if (!dc.GetPixel(point, &colour) || !colour.IsOk()) return *wxBLACK;
    return colour;
}

void ScreenDlg::MoveScreenTip(wxPoint& cursor) {
    const wxPoint at = TipPosition(cursor, GetClientSize(), m_tip->GetPosition(), m_tip->GetSize().x);
    // Moving the tip exposes the dialog beneath and causes a repaint, so it moves only when the
    // position differs.
    if (at != m_tip->GetPosition()) m_tip->Move(at);
}

// ---- mouse --------------------------------------------------------------------------------

void ScreenDlg::OnLeftDown(wxMouseEvent& event) {
    const wxPoint press = event.GetPosition();
    m_pressPoint = press;
    // Keeps the grip on the selection: a press at (120, 80) with m_first at (100, 50) gives (20,
    // 30), which OnMotion passes to DragSelection.
    m_pressOffset = m_selected ? press - m_first : wxPoint(0, 0);
    const frame_border hit = HitTestSelectRect(press);
    // A press on an existing selection starts a move or resize, and a press outside starts a new
    // rectangle only while nothing is selected. With a selection, a press outside starts no drag;
    // ClearSelect must run first.
    if (hit != kOutside && m_selected) {
        m_dragging = true;
    } else if (hit == kOutside && !m_selected) {
        m_first = press;
        m_dragging = true;
    }
    if (m_current->kind != Shape::kNone && GetSelectRect().Contains(press)) {
        if (m_current->kind == Shape::kText) {
            wxPoint at = press;
            DoTextShapeEvent(m_current.get(), 1, &at);
        } else {
            // Both ends start at the same point, relative to m_first, and OnMotion then moves the
            // end. With m_first at (100, 50), a press at (130, 90) is stored as (30, 40).
            m_current->start = m_current->end = press - m_first;
        }
    }
}

void ScreenDlg::OnMotion(wxMouseEvent& event) {
    wxPoint cursor = event.GetPosition();
    if (event.ButtonIsDown(wxMOUSE_BTN_ANY)) {
        // The tool is asked first, so the selection stays put while a shape is drawn, even though
        // the press also set m_dragging.
        if (m_current->kind != Shape::kNone) {
            // Points outside the selection are ignored, and the shape's end stays at the last
            // point inside.
            if (m_current->kind != Shape::kText && event.LeftIsDown() && GetSelectRect().Contains(cursor)) {
                m_current->end = cursor - m_first;
                RedrawOverlay();
            }
        } else if (m_dragging && !m_selected) {
            m_second = cursor;
            RedrawOverlay();
        } else if (m_dragging) {
            if (DragSelection(m_lastBorder, cursor, m_pressOffset, GetClientSize(), m_first, m_second))
                RedrawOverlay();
        }
    }
    MoveScreenTip(cursor);
    m_tip->SetMagnifierBitmap(GetSubMaxImage(cursor, wxSize(20, 20), m_magnifierSize));
    m_tip->ShowCursorPosition(cursor);
    m_tip->ShowSelectionRect(GetSelectRect());
    const frame_border hit = HitTestSelectRect(cursor);
    // While a drag lasts, m_lastBorder keeps the part that was gripped, because DragSelection
    // works by it. Updating it then could turn a resize into a move halfway.
    if (hit != m_lastBorder && !m_dragging) {
        m_lastBorder = hit;
        SetCurCursor(hit);
    }
}

void ScreenDlg::OnLeftUp(wxMouseEvent&) {
    // Read once before the corners change. m_first becomes the top left corner whichever way the
    // drag went, and m_second the last pixel inside: a 101 by 101 selection at (100, 50) gives
    // (200, 150).
    const wxRect selection = GetSelectRect();
    m_first = selection.GetTopLeft();
    m_second = selection.GetTopLeft() + wxPoint(selection.width - 1, selection.height - 1);
    if (m_dragging) {
        m_dragging = false;
        m_selected = true;
        m_toolbar->ShowNear(true, &selection);
    }
    const int tool = m_current->kind;
    // A text note is left out, since releasing the button does not finish it.
    if (tool == Shape::kRectangle || tool == Shape::kEllipse || tool == Shape::kArrow) SetCurrentShape(tool);
}

void ScreenDlg::OnLeftDClick(wxMouseEvent& event) {
    wxLogNull quiet;
    if (HitTestSelectRect(event.GetPosition()) != kOutside)
        Complete();
    else
        Cancel();
}

// Without a selection the menu has only Quit. With one, a click outside it adds Cancel, and a
// click on it adds Save As and Copy too. The separator needs an entry above it.
std::unique_ptr<wxMenu> ScreenDlg::BuildContextMenu(frame_border border) const {
    auto menu = std::make_unique<wxMenu>();
    if (m_selected) {
        if (border != kOutside) {
            menu->Append(ID_CAPTURE_SAVE_AS, _("Save As"));
            menu->Append(ID_CAPTURE_COPY, _("Copy to Clipboard"));
        }
        menu->Append(ID_CAPTURE_CLEAR, _("Cancel"));
    }
    if (menu->GetMenuItemCount() > 0) menu->AppendSeparator();
    menu->Append(ID_CAPTURE_QUIT, _("Quit"));
    return menu;
}

void ScreenDlg::OnRightUp(wxMouseEvent& event) {
    wxLogNull quiet;
    SetCurrentShape(0);
    // PopupMenu does not take the menu over, so the pointer must keep it until the call returns.
    const std::unique_ptr<wxMenu> menu = BuildContextMenu(HitTestSelectRect(event.GetPosition()));
    PopupMenu(menu.get(), event.GetPosition());
}

void ScreenDlg::OnMenu(wxCommandEvent& event) {
    wxLogNull quiet;
    switch (event.GetId()) {
        case ID_CAPTURE_SAVE_AS: SavePics(); break;
        case ID_CAPTURE_CLEAR: ClearSelect(); break;
        case ID_CAPTURE_QUIT: Cancel(); break;
        // Copying also closes the dialog, as Complete ends the modal run.
        case ID_CAPTURE_COPY: Complete(); break;
        default: break;
    }
}

// ---- keys ---------------------------------------------------------------------------------

bool ScreenDlg::IsTypingNote() const {
    // The text tool without a note yet counts as typing too, so Enter does not end the capture
    // then.
    return m_current->kind == Shape::kText && (!m_current->text || m_current->text->state != ShapeText::kIdle);
}

// Sees keys before the focused control does. Escape therefore ends the capture even from within a
// note, and Enter with a modifier goes on to the control like any other key.
void ScreenDlg::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE) {
        Cancel();
        return;
    }
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers()) {
        if (IsTypingNote()) {
            event.Skip();  // the note's own key handling decides
        } else {
            Complete();
        }
        return;
    }
    event.Skip();
}

void ScreenDlg::OnKeyDown(wxKeyEvent& event) {
    wxLogNull quiet;
    const int key = event.GetKeyCode();
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !IsTypingNote())
        Complete();
    else if (key == WXK_ESCAPE)
        Cancel();
    // Skipped in every case, because this handler also serves the text box, which needs its keys
    // to go on to normal typing.
    event.Skip();
}

void ScreenDlg::OnComplete(wxCommandEvent&) {
    if (!IsTypingNote()) Complete();
}

void ScreenDlg::OnUndo(wxCommandEvent&) {
    UnDoShape();
}

void ScreenDlg::OnEscExit(wxCommandEvent&) {
    Cancel();
}

void ScreenDlg::OnTextMaxLen(wxCommandEvent&) {}

// ---- ending -------------------------------------------------------------------------------

void ScreenDlg::Cancel() {
    // EndModal is valid only during a modal run, hence the test here and in Complete.
    if (IsModal()) EndModal(wxID_CANCEL);
}

void ScreenDlg::Complete() {
    const wxBitmap picture = GetSelectBitamp();
    // A clipboard that did not take the picture must not end with OK: the
    // shell would paste whatever it held before.
    const bool copied = picture.IsOk() && CopyBitmap2Clipboard(picture);
    if (IsModal()) EndModal(copied ? wxID_OK : wxID_CANCEL);
}

wxBitmap ScreenDlg::GetSelectBitamp() {
    if (!m_working.IsOk()) return wxBitmap();
    // Only the part on the snapshot: a drag can carry a corner off the screen.
    const wxRect area = ClipToSnapshot(GetSelectRect(), m_working.GetSize());
    // A selection wholly off the snapshot gives an invalid bitmap, which Complete turns into a
    // cancel.
    if (area.IsEmpty()) return wxBitmap();
    wxBitmap picture(area.GetSize());
    {
        // The inner scope ends the device context, which releases the bitmap before it is
        // returned.
        wxMemoryDC dc(picture);
        // Shifts the drawing so that the selection's corner lands at the picture's origin: with
        // the area at (100, 50), that screen pixel becomes (0, 0).
        dc.SetDeviceOrigin(-area.x, -area.y);
        Draw(&dc, 0);
    }
    return picture;
}

bool ScreenDlg::CopyBitmap2Clipboard(const wxBitmap& bitmap) {
    wxLogNull quiet;
    // GTK passes clipboard pictures on as PNG, which needs the image handler. The check avoids
    // registering the handlers again.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    if (!wxTheClipboard->Open()) return false;
    // The clipboard takes ownership of the data object, so it is not deleted here.
    const bool set = wxTheClipboard->SetData(new wxBitmapDataObject(bitmap));
    wxTheClipboard->Close();
    return set;
}

void ScreenDlg::ClearSelect() {
    m_first = m_second = wxPoint(0, 0);
    m_selected = false;
    // Drops whatever the working picture held by going back to the snapshot. As the whole view may
    // differ, the full Redraw is used below and not just the overlay strips.
    m_working = m_snapshot;
    SetCurrentShape(0);
    RemoveAllShapes();
    Redraw();
}
