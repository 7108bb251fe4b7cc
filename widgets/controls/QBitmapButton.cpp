/*
 * Draws a button from one picture per state and sends wxEVT_BUTTON when it is clicked by mouse or
 * key. Mouse and focus changes request a repaint, and OnPaint asks GetDrawState for the picture to
 * use. A transparent colour cuts the picture to a region that clips the painting and, as m_shape,
 * also decides which points the mouse can hit. Building a region takes a pass over the pixels, so
 * each state caches its own. Keys arrive two ways: through OnKeyDown when the button has focus,
 * and through a hook on the top-level window for its default and escape buttons.
 */
#include "QBitmapButton.h"

#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "DaxSkinResource.h"

// Builds the region that a picture centred in rect covers, leaving out pixels of exactly the
// transparent colour. Without a valid colour it is the picture's whole rectangle; an invalid image
// gives an empty region. Parts left of or above 0 are cut off, parts beyond the right or bottom
// edge are not.
wxRegion CreateRgnFromBitmap(const wxImage& image, const wxColour& transColour, const wxRect& rect) {
    wxRegion region;
    if (!image.IsOk()) return region;
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    // Centred as the picture is drawn, so shape and pixels line up.
    const int x0 = rect.x + (rect.width - w) / 2;
    const int y0 = rect.y + (rect.height - h) / 2;
    if (!transColour.IsOk()) {
        wxRect full(x0, y0, w, h);
        // A picture 30 wide in a rect 20 wide at 0 has x0 = -5; the width becomes 25 and x becomes
        // 0.
        if (full.x < 0) { full.width += full.x; full.x = 0; }
        if (full.y < 0) { full.height += full.y; full.y = 0; }
        if (full.width > 0 && full.height > 0) region.Union(full);
        return region;
    }
    const unsigned char tr = transColour.Red(), tg = transColour.Green(), tb = transColour.Blue();
    const unsigned char* data = image.GetData();
    // Runs of opaque pixels per row: the same pixels as square by square.
    for (int row = 0; row < h; ++row) {
        const int y = y0 + row;
        if (y < 0) continue;
        const unsigned char* p = data + static_cast<size_t>(row) * w * 3;
        int runStart = -1;
        // Goes one column past the end, where opaque is false, so a run reaching the right edge is
        // closed too. With w = 5 and transparent columns 0 and 3, the runs are columns 1 to 2 and
        // column 4.
        for (int col = 0; col <= w; ++col) {
            const bool opaque = col < w && x0 + col >= 0 &&
                                !(p[col * 3] == tr && p[col * 3 + 1] == tg && p[col * 3 + 2] == tb);
            if (opaque && runStart < 0) runStart = col;
            if (!opaque && runStart >= 0) {
                region.Union(x0 + runStart, y, col - runStart, 1);
                runStart = -1;
            }
        }
    }
    return region;
}

wxRegion CreateRgnFromBitmap(const wxBitmap& bitmap, const wxColour& transColour, const wxRect& rect) {
    if (!bitmap.IsOk()) return wxRegion();
    return CreateRgnFromBitmap(bitmap.ConvertToImage(), transColour, rect);
}

wxIMPLEMENT_DYNAMIC_CLASS(QBitmapButton, wxControl);

wxBEGIN_EVENT_TABLE(QBitmapButton, wxControl)
    EVT_ERASE_BACKGROUND(QBitmapButton::OnEraseBk)
    EVT_PAINT(QBitmapButton::OnPaint)
    EVT_SIZE(QBitmapButton::OnSize)
    EVT_MOUSE_EVENTS(QBitmapButton::OnMouseEvent)
    EVT_KEY_DOWN(QBitmapButton::OnKeyDown)
    EVT_SET_FOCUS(QBitmapButton::OnFocus)
    EVT_KILL_FOCUS(QBitmapButton::OnFocus)
    EVT_MOUSE_CAPTURE_LOST(QBitmapButton::OnCaptureLost)
wxEND_EVENT_TABLE()

namespace {
// The button is a plain control (a native GTK button would get no paint
// events), so the toolkit's dialogs do not see it as a button: its keys are
// handled here, in one hook per top-level window that looks the buttons up
// when a key comes, so the hook may outlive any button.

// The enabled, shown skinned button with `id`, or null.
QBitmapButton* ActiveButton(wxWindow* window, int id) {
    auto* button = window ? dynamic_cast<QBitmapButton*>(window->FindWindow(id)) : nullptr;
    return button && button->IsEnabled() && button->IsShown() ? button : nullptr;
}

// Escape in a dialog clicks its escape button as the toolkit does for native
// buttons: the escape id, or with wxID_ANY the cancel button and else the
// affirmative one.
QBitmapButton* EscapeButton(wxDialog* dialog) {
    const int escapeId = dialog->GetEscapeId();
    if (escapeId == wxID_NONE) return nullptr;
    if (escapeId != wxID_ANY) return ActiveButton(dialog, escapeId);
    if (QBitmapButton* cancel = ActiveButton(dialog, wxID_CANCEL)) return cancel;
    return ActiveButton(dialog, dialog->GetAffirmativeId());
}

// Enter in a window whose default item is one of our buttons clicks it,
// unless the focused control uses Enter itself.
QBitmapButton* EnterButton(wxTopLevelWindow* tlw) {
    auto* button = dynamic_cast<QBitmapButton*>(tlw->GetDefaultItem());
    wxWindow* focus = wxWindow::FindFocus();
    // A focused skinned button handles Enter in its own OnKeyDown. The hook sees the key first, so
    // without this test the default button would be clicked instead of the focused one.
    bool focusTakesEnter = dynamic_cast<QBitmapButton*>(focus) != nullptr;
    if (auto* text = dynamic_cast<wxTextCtrl*>(focus))
        focusTakesEnter = text->HasFlag(wxTE_MULTILINE) || text->HasFlag(wxTE_PROCESS_ENTER);
    if (!button || focusTakesEnter || !button->IsEnabled() || !button->IsShownOnScreen()) return nullptr;
    return button;
}

void OnTopLevelCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    auto* source = dynamic_cast<wxWindow*>(event.GetEventObject());
    auto* tlw = source ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(source)) : nullptr;
    QBitmapButton* button = nullptr;
    if (tlw && !event.HasAnyModifiers()) {
        if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
            button = EnterButton(tlw);
        else if (key == WXK_ESCAPE)
            if (auto* dialog = dynamic_cast<wxDialog*>(tlw)) button = EscapeButton(dialog);
    }
    // Returning without Skip ends the key here, so the focused control does not act on it as well.
    if (button) {
        button->Click();
        return;
    }
    event.Skip();
}

void HookKeys(wxWindow* window) {
    auto* tlw = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window));
    if (!tlw) return;
    // Unbinding first keeps a single hook on the window, however many buttons are created in it.
    tlw->Unbind(wxEVT_CHAR_HOOK, &OnTopLevelCharHook);
    tlw->Bind(wxEVT_CHAR_HOOK, &OnTopLevelCharHook);
}
}  // namespace

QBitmapButton::QBitmapButton() {
    Init();
}

QBitmapButton::QBitmapButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                             const wxSize& size, long style, const wxValidator& validator, const wxString& name) {
    Init();
    Create(parent, id, bitmap, pos, size, style, validator, name);
}

QBitmapButton::~QBitmapButton() {
    if (HasCapture()) ReleaseMouse();
}

void QBitmapButton::Init() {
    m_eraseBk = false;
}

bool QBitmapButton::Create(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                           const wxSize& size, long style, const wxValidator& validator, const wxString& name) {
    // Only the picture's opaque pixels are painted; the parent shows through
    // the rest (no capture of the parent's pixels needed).
    SetBackgroundStyle(wxBG_STYLE_TRANSPARENT);
    if (!wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE, validator, name)) return false;
    m_bitmaps[StateNormal] = bitmap;
    // Needs the picture in place: parts of size left at their default are taken from
    // DoGetBestSize, which measures the normal picture.
    SetInitialSize(size);
    HookKeys(this);
    return true;
}

void QBitmapButton::SetStateBitmap(State state, const wxBitmap& bitmap) {
    m_bitmaps[state] = bitmap;
    // StateRegion notices a new size or colour itself, but not a new picture, so the cache must be
    // marked stale here.
    m_regions[state].valid = false;
    OnSetBitmap();
}

void QBitmapButton::SetStateBitmap(State state, const wxBitmap& bitmap, const wxColour& trans) {
    m_bitmaps[state] = bitmap;
    m_transColours[state] = trans;
    m_regions[state].valid = false;
    OnSetBitmap();
}

void QBitmapButton::SetTransColour(wxColour colour) {
    for (State s : {StateDisabled, StateFocus, StateHover, StateNormal, StateSelected}) {
        m_transColours[s] = colour;
        m_regions[s].valid = false;
    }
    if (m_bitmaps[StateNormal].IsOk()) SetWindowRgnByBitmap(m_bitmaps[StateNormal], colour);
}

void QBitmapButton::OnSetBitmap() {
    Refresh(true);
}

wxWindow* QBitmapButton::SetDefault() {
    auto* tlw = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this));
    if (!tlw) return nullptr;
    wxWindow* old = tlw->SetDefaultItem(this);
    HookKeys(this);  // the button may have moved to another window since
    if (old && old != this) old->Refresh();
    Refresh();
    return old;
}

bool QBitmapButton::IsDefault() const {
    auto* tlw = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(const_cast<QBitmapButton*>(this)));
    return tlw && tlw->GetDefaultItem() == this;
}

// Picks the picture by precedence: disabled, pressed with the pointer inside, hover, focus,
// normal. A state without a picture falls back to the normal one, not to the next in the order: a
// focused button under the mouse that has no hover picture shows the normal picture, not the focus
// one.
QBitmapButton::State QBitmapButton::GetDrawState() const {
    State chosen = StateNormal;
    bool picked = false;
    if (!IsEnabled()) { chosen = StateDisabled; picked = true; }
    else if (m_pressed && m_pressInside) { chosen = StateSelected; picked = true; }
    else if (m_hover) { chosen = StateHover; picked = true; }
    else if (HasFocus()) { chosen = StateFocus; picked = true; }
    if (!picked || !m_bitmaps[chosen].IsOk()) return StateNormal;
    return chosen;
}

// Rebuilds the region only if the picture, client size or colour changed since the last call. The
// result refers to the cache entry itself, so a later rebuild changes what the caller sees.
const wxRegion& QBitmapButton::StateRegion(State state) {
    RegionCache& cache = m_regions[state];
    const wxSize size = GetClientSize();
    if (!cache.valid || cache.size != size || cache.colour != m_transColours[state]) {
        cache.region = CreateRgnFromBitmap(m_bitmaps[state], m_transColours[state], wxRect(size));
        cache.size = size;
        cache.colour = m_transColours[state];
        cache.valid = true;
    }
    return cache.region;
}

// Sets the shape used for hit testing, not the window's own outline. An invalid colour makes it
// the full client rectangle; a client area without width or height leaves the old shape and
// returns false.
bool QBitmapButton::SetWindowRgnByBitmap(const wxBitmap& bitmap, wxColour colour) {
    const wxSize size = GetClientSize();
    if (size.x < 1 || size.y < 1) return false;
    if (colour.IsOk()) {
        // The state pictures are cached; another picture is built on the spot.
        State cached = StateCount;
        // IsSameAs compares shared bitmap data, not pixels, so the lookup is cheap. The colour
        // must match too, as the region depends on both.
        for (int s = 0; s < StateCount; ++s)
            if (m_bitmaps[s].IsSameAs(bitmap) && m_transColours[s] == colour) cached = static_cast<State>(s);
        m_shape = cached != StateCount ? StateRegion(cached) : CreateRgnFromBitmap(bitmap, colour, wxRect(size));
    } else {
        m_shape = wxRegion(wxRect(size));
    }
    return true;
}

bool QBitmapButton::IsOnShape(const wxPoint& pt) const {
    const wxSize size = GetClientSize();
    if (pt.x < 0 || pt.y < 0 || pt.x >= size.x || pt.y >= size.y) return false;
    if (m_shape.IsEmpty()) return true;  // never shaped: the whole rectangle
    return m_shape.Contains(pt) == wxInRegion;
}

wxSize QBitmapButton::DoGetBestSize() const {
    if (m_bitmaps[StateNormal].IsOk()) return m_bitmaps[StateNormal].GetSize();
    // Without a picture the label decides, with 8 pixels added each way: a text 40 by 15 gives 48
    // by 23.
    wxClientDC dc(const_cast<QBitmapButton*>(this));
    dc.SetFont(GetFont());
    const wxSize text = dc.GetTextExtent(GetLabel());
    return wxSize(text.x + 8, text.y + 8);
}

bool QBitmapButton::Enable(bool enable) {
    if (!wxControl::Enable(enable)) return false;
    // A disabled button ignores the mouse release in OnMouseEvent, so the press and the mouse
    // capture must end here.
    if (!enable) ReleasePress();
    Refresh();
    return true;
}

// Does not test for enabled itself; the callers here do so first.
void QBitmapButton::Click() {
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

void QBitmapButton::OnEraseBk(wxEraseEvent&) {
    // Never skipped: the toolkit must not paint over the parent's pixels.
}

void QBitmapButton::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    const State state = GetDrawState();
    const wxBitmap& picture = m_bitmaps[state];
    const wxColour& colour = m_transColours[state];
    if (picture.IsOk() && colour.IsOk()) {
        // Brings the clickable shape in line with the picture about to be drawn, so hits follow
        // the state.
        SetWindowRgnByBitmap(picture, colour);
        const wxRegion& region = StateRegion(state);
        if (!region.IsEmpty()) dc.SetDeviceClippingRegion(region);
    }
    if (m_eraseBk) {
        const wxBitmap back = DaxSkinResource::GetInstance()->GetBitmap("bitmapbutton_bk");
        if (back.IsOk()) dc.DrawBitmap(back, 0, 0, false);
    }
    if (picture.IsOk())
        dc.DrawBitmap(picture, (size.x - picture.GetWidth()) / 2, (size.y - picture.GetHeight()) / 2, false);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(GetFont());
    dc.SetTextForeground(IsEnabled() ? *wxBLACK : wxColour(172, 168, 153));
    dc.DrawLabel(GetLabel(), wxNullBitmap, wxRect(size), wxALIGN_CENTER, -1);
}

void QBitmapButton::OnSize(wxSizeEvent&) {
    OnSetBitmap();
    // The picture is centred in the new size, so the shape moves with it: a picture 16 wide starts
    // at 2 in a width of 20 and at 7 in a width of 30.
    if (m_bitmaps[StateNormal].IsOk()) SetWindowRgnByBitmap(m_bitmaps[StateNormal], m_transColours[StateNormal]);
}

void QBitmapButton::ReleasePress() {
    m_pressed = false;
    m_pressInside = false;
    if (HasCapture()) ReleaseMouse();
}

void QBitmapButton::OnMouseEvent(wxMouseEvent& event) {
    const bool onShape = IsOnShape(event.GetPosition());
    const bool wasHover = m_hover;
    const bool wasPressed = m_pressed && m_pressInside;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEAVE_WINDOW) {
        m_hover = false;
    } else {
        m_hover = onShape;
    }
    if (IsEnabled()) {
        // A quick second press arrives as a double click; treating it as a press lets two fast
        // clicks count twice.
        if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
            if (onShape) {
                m_pressed = true;
                m_pressInside = true;
                // The capture keeps motion and release events coming after the pointer has left
                // the button.
                if (!HasCapture()) CaptureMouse();
                if (AcceptsFocus()) SetFocus();
            }
        } else if (type == wxEVT_LEFT_UP) {
            // Must be read before ReleasePress clears m_pressed. The capture is given up before
            // Click, so a handler that opens a dialog does not run with the mouse still held.
            const bool click = m_pressed && onShape;
            ReleasePress();
            if (click) Click();
        } else if (type == wxEVT_MOTION && m_pressed) {
            // Dragging off the shape shows the button unpressed and dragging back presses it
            // again; the click itself is decided on release.
            m_pressInside = onShape;
        }
    }
    const bool repaint = type == wxEVT_ENTER_WINDOW || type == wxEVT_LEAVE_WINDOW || event.IsButton() ||
                         wasHover != m_hover || wasPressed != (m_pressed && m_pressInside);
    if (repaint) Refresh(true);
    event.Skip();
}

void QBitmapButton::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if ((key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers() &&
        IsEnabled()) {
        Click();
        return;
    }
    event.Skip();
}

void QBitmapButton::OnFocus(wxFocusEvent& event) {
    Refresh();
    event.Skip();
}

// The capture is already gone, so only the flags are reset, and the pending press ends without a
// click.
void QBitmapButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
    m_pressed = false;
    m_pressInside = false;
    Refresh();
}
