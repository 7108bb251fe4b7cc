/*
 * Paints notebook tabs and strip buttons from skin pictures, on top of wxWidgets' default tab art,
 * which still supplies sizes, hit rectangles and the drop-down list. SetAuiTabType turns a tab
 * type into a table of skin keys, and the drawing methods look their pictures up through that
 * table at each paint, falling back to plain fills or the default art when a picture is missing.
 * Tab widths come from GetTabSize both when drawing and when working out which tabs are cut off.
 * Unread and flash marks are read from the page extension container. A small toolbar art with a
 * flat background closes the code.
 */
#include "qBitmapAuiTabArt.h"

#include <algorithm>

#include <wx/aui/auibook.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "DaxSkinResource.h"
#include "QAuiNotebookPageExtendContainer.h"
#include "TextEllipsis.h"

namespace {

constexpr int kButtonClose = wxAUI_BUTTON_CLOSE;         // 101
constexpr int kButtonList = wxAUI_BUTTON_WINDOWLIST;     // 106
constexpr int kButtonLeft = wxAUI_BUTTON_LEFT;           // 107
constexpr int kButtonRight = wxAUI_BUTTON_RIGHT;         // 108

/// A drawing context whose output nobody sees: the inner art draws there to
/// report its rectangles. A memory DC needs a bitmap to draw on at all.
wxBitmap Skin(const wxString& key) {
    // An empty key means that the tab type has no such picture. The result is then an invalid
    // bitmap, so callers test IsOk before they draw.
    return key.empty() ? wxBitmap() : DaxSkinResource::GetInstance()->GetBitmap(key);
}

wxColour SkinColour(const wxString& key) {
    return key.empty() ? wxColour() : DaxSkinResource::GetInstance()->GetColour(key);
}

QAuiNotebookPageExtend* ExtendOf(wxWindow* page) {
    // Callers test the result for null before they read the unread and flash marks.
    return QAuiNotebookPageExtendContainer::GetInstance()->GetPageExtend(page);
}

}  // namespace

qBitmapAuiTabArt::qBitmapAuiTabArt(int type)
    : m_inner(std::make_unique<wxAuiDefaultTabArt>()),
      m_normalFont(*wxNORMAL_FONT),
      m_selectedFont(m_normalFont.Bold()),
      m_measuringFont(m_selectedFont),
      m_baseColour(153, 208, 253),
      m_basePen(m_baseColour, 1, wxPENSTYLE_SOLID),
      m_baseBrush(m_baseColour, wxBRUSHSTYLE_SOLID) {
    const wxColour border = DaxSkinResource::GetInstance()->GetColour("talkfrm_tab_border");
    // Without a skin colour for the border the pen is transparent, so DrawBackground still has a
    // valid pen to select.
    m_borderPen = border.IsOk() ? wxPen(border, 1, wxPENSTYLE_SOLID) : *wxTRANSPARENT_PEN;
    SetAuiTabType(type);
}

qBitmapAuiTabArt::~qBitmapAuiTabArt() = default;

// Rebuilds the key table for types 1 to 4, with type - 1 indexing the stems. Type 1, for example,
// gives "talkfrm_tab_bk" and "talkfrm_tab_normal_left". Any other value is recorded in m_type but
// leaves the table as it was.
void qBitmapAuiTabArt::SetAuiTabType(int type) {
    m_type = type;
    static const char* const kPieceStems[] = {"talkfrm_tab_", "talkfrm_othertab_", "talkfrm_subject_tab_",
                                              "talkfrm_talktab_"};
    if (type < DAXAUITAB_TALK || type > DAXAUITAB_TALKTAB) return;
    const wxString stem = kPieceStems[type - 1];
    m_keys[kBackground] = stem + "bk";
    const char* const pieces[] = {"normal_left", "normal_mid", "normal_right", "hover_left", "hover_mid",
                                  "hover_right", "unread_left", "unread_mid", "unread_right"};
    // Fills nine consecutive slots, so the Key enumerators from kNormalLeft on must keep this
    // order. DrawTab relies on it when it reaches the middle and right pieces as left + 1 and left
    // + 2.
    for (int i = 0; i < 9; ++i) m_keys[kNormalLeft + i] = stem + pieces[i];

    // Close pictures: the talk tabs and the subject tabs only.
    const wxString close = type == DAXAUITAB_TALK      ? "talkfrm_tab_close_button_"
                           : type == DAXAUITAB_SUBJECT ? "talkfrm_subject_tab_close_button_"
                                                       : "";
    const char* const states[] = {"normal", "hover", "pressed"};
    // A type without close pictures gets empty keys here, which overwrite those of an earlier
    // type.
    for (int i = 0; i < 3; ++i) m_keys[kCloseNormal + i] = close.empty() ? wxString() : close + states[i];

    // The subject tabs share the talk tabs' text colours.
    const wxString text = type == DAXAUITAB_SUBJECT ? wxString("talkfrm_tab_") : stem;
    m_keys[kTextActive] = text + "fontcolor_hover";
    m_keys[kTextNormal] = text + "fontcolor_normal";
    m_keys[kTextUnread] = text + "fontcolor_unread";

    // Strip buttons: the talk tabs' own, the subject tabs' for types 2 and 3, none for 4.
    const wxString buttons = type == DAXAUITAB_TALK      ? "talkfrm_tab_"
                             : type == DAXAUITAB_TALKTAB ? ""
                                                         : "talkfrm_subject_tab_";
    // Builds names such as "talkfrm_tab_left_button_flash", or an empty key when the type has no
    // strip buttons, in which case DrawButton turns to the default art.
    auto button = [&](const char* which, const char* state) {
        return buttons.empty() ? wxString() : buttons + which + "_button_" + state;
    };
    const char* const blinkStates[] = {"normal", "hover", "pressed", "flash"};
    // The order normal, hover, pressed matters: ButtonBitmap adds 0, 1 or 2 to the first key of a
    // button. The flash picture is fetched by its own key.
    for (int i = 0; i < 4; ++i) {
        m_keys[kLeftNormal + i] = button("left", blinkStates[i]);
        m_keys[kRightNormal + i] = button("right", blinkStates[i]);
    }
    for (int i = 0; i < 3; ++i) m_keys[kListNormal + i] = button("wlist", states[i]);
}

// Only the type is taken over; the keys are rebuilt from it.
void qBitmapAuiTabArt::Copy(const qBitmapAuiTabArt& other) { SetAuiTabType(other.m_type); }

wxAuiTabArt* qBitmapAuiTabArt::Clone() {
    // The starting type is a placeholder that Copy replaces at once. The caller owns the returned
    // art.
    auto* art = new qBitmapAuiTabArt(DAXAUITAB_TALK);
    art->Copy(*this);
    return art;
}

// Tab sizes are measured by the inner art, so this setter and the sizing and font setters below
// drop the cached sizes before passing the new value on. A new setter that affects measuring has
// to do the same, or tabs would keep their old widths.
void qBitmapAuiTabArt::SetFlags(unsigned int flags) {
    ForgetTabSizes();
    m_inner->SetFlags(flags);
}
void qBitmapAuiTabArt::SetSizingInfo(const wxSize& size, size_t count, wxWindow* wnd) {
    ForgetTabSizes();
    m_inner->SetSizingInfo(size, count, wnd);
}
void qBitmapAuiTabArt::SetNormalFont(const wxFont& font) {
    ForgetTabSizes();
    m_inner->SetNormalFont(font);
}
void qBitmapAuiTabArt::SetSelectedFont(const wxFont& font) {
    ForgetTabSizes();
    m_inner->SetSelectedFont(font);
}
void qBitmapAuiTabArt::SetMeasuringFont(const wxFont& font) {
    ForgetTabSizes();
    m_inner->SetMeasuringFont(font);
}
void qBitmapAuiTabArt::SetColour(const wxColour& colour) { m_inner->SetColour(colour); }
void qBitmapAuiTabArt::SetActiveColour(const wxColour& colour) { m_inner->SetActiveColour(colour); }
void qBitmapAuiTabArt::DrawBorder(wxDC& dc, wxWindow* wnd, const wxRect& rect) { m_inner->DrawBorder(dc, wnd, rect); }
int qBitmapAuiTabArt::ShowDropDown(wxWindow* wnd, const wxAuiNotebookPageArray& items, int activeIdx) {
    return m_inner->ShowDropDown(wnd, items, activeIdx);
}
int qBitmapAuiTabArt::GetIndentSize() { return m_inner->GetIndentSize(); }
int qBitmapAuiTabArt::GetBorderWidth(wxWindow* wnd) { return m_inner->GetBorderWidth(wnd); }
int qBitmapAuiTabArt::GetAdditionalBorderSpace(wxWindow* wnd) { return m_inner->GetAdditionalBorderSpace(wnd); }
int qBitmapAuiTabArt::GetBestTabCtrlSize(wxWindow* wnd, const wxAuiNotebookPageArray& pages, const wxSize& size) {
    return m_inner->GetBestTabCtrlSize(wnd, pages, size);
}
void qBitmapAuiTabArt::UpdateColoursFromSystem() { m_inner->UpdateColoursFromSystem(); }

wxSize qBitmapAuiTabArt::GetTabSize(wxDC& dc, wxWindow* wnd, const wxString& caption, const wxBitmapBundle& bitmap,
                                    bool, int, int* xExtent) {
    // Every tab is measured as the active one with its close button, so the
    // size depends only on the caption and the picture: measured once each.
    if (wnd != m_tabSizesWindow || m_tabSizes.size() >= 512) {
        // Sizes hold for one window only, so another window starts a new cache. The limit of 512
        // entries stops changing captions from growing it without end.
        ForgetTabSizes();
        m_tabSizesWindow = wnd;
    }
    const wxSize picture = bitmap.IsOk() ? bitmap.GetDefaultSize() : wxSize();
    // Only the picture's size enters the key, not its content, so changing to another picture of
    // equal size reuses the measurement.
    const auto key = std::make_tuple(caption, picture.x, picture.y);
    auto found = m_tabSizes.find(key);
    if (found == m_tabSizes.end()) {
        int extent = 0;
        const wxSize size = m_inner->GetTabSize(dc, wnd, caption, bitmap, true, wxAUI_BUTTON_STATE_NORMAL, &extent);
        found = m_tabSizes.emplace(key, std::make_pair(size, extent)).first;
    }
    if (xExtent) *xExtent = found->second.second;
    return found->second.first;
}

void qBitmapAuiTabArt::DrawBackground(wxDC& dc, wxWindow*, const wxRect& rect) {
    // Both ends of the gradient have the same colour, so this is a flat fill that shows wherever
    // no strip picture covers it.
    dc.GradientFillLinear(wxRect(rect.x, rect.y, rect.width + 2, rect.height), m_baseColour, m_baseColour, wxSOUTH);
    dc.SetPen(m_borderPen);
    const wxBitmap strip = Skin(m_keys[kBackground]);
    // The width test also protects the loop below, which would never end with a step of 0.
    if (!strip.IsOk() || strip.GetWidth() <= 0) return;
    for (int x = 0; x < rect.width + rect.x - 1; x += strip.GetWidth()) dc.DrawBitmap(strip, x, 0, false);
}

wxString qBitmapAuiTabArt::Ellipsize(wxDC& dc, const wxString& caption, int maxWidth) {
    return talvix::controls::EllipsizeToWidth(caption, maxWidth,
                                              [&](const wxString& text) { return dc.GetTextExtent(text).x; });
}

// The cache key is the text alone. That holds only while dc carries m_normalFont, which DrawTab
// selects before it measures; a call with another font would store extents that are wrong for
// later paints.
wxSize qBitmapAuiTabArt::CaptionExtent(wxDC& dc, const wxString& text) {
    const auto found = m_captionExtents.find(text);
    if (found != m_captionExtents.end()) return found->second;
    // Captions come and go with the pages: a bound keeps the cache small.
    if (m_captionExtents.size() >= 512) m_captionExtents.clear();
    const wxSize size = dc.GetTextExtent(text);
    m_captionExtents.emplace(text, size);
    return size;
}

wxDC& qBitmapAuiTabArt::ScratchDC() {
    // Created on first use and kept, with its 1 by 1 bitmap selected, so repaints do not allocate
    // a new context each time.
    if (!m_scratch) {
        m_scratchBitmap.Create(1, 1);
        m_scratch = std::make_unique<wxMemoryDC>(m_scratchBitmap);
    }
    return *m_scratch;
}

void qBitmapAuiTabArt::DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& inRect,
                               int closeButtonState, wxRect* outTabRect, wxRect* outButtonRect, int* xExtent) {
    QAuiNotebookPageExtend* extend = ExtendOf(page.window);
    const int tabX = inRect.x, tabY = inRect.y;
    const int tabHeight = inRect.height - 5;
    // Black is the default text colour and stays in force when the skin has no colour for the
    // caption.
    dc.SetTextForeground(*wxBLACK);
    int measuredExtent = 0;  // the default art writes it unconditionally
    const int tabWidth =
        GetTabSize(dc, wnd, page.caption, page.bitmap, page.active, closeButtonState, &measuredExtent).x;

    // Selected after GetTabSize, because the inner art may leave its measuring font on dc and the
    // caption has to be measured and drawn in this one.
    dc.SetFont(m_normalFont);
    int clipWidth = tabWidth;
    // Keeps a tab that is wider than its rectangle from painting outside it: a 120 pixel tab in a
    // 100 pixel rectangle is clipped to 100, plus the one extra pixel added below.
    if (tabX + clipWidth > inRect.x + inRect.width) clipWidth = inRect.x + inRect.width - tabX;
    dc.SetClippingRegion(tabX, tabY, clipWidth + 1, inRect.height);

    // The default art's rectangles and extent, drawn where nobody sees them.
    m_inner->DrawTab(ScratchDC(), wnd, page, inRect, closeButtonState, outTabRect, outButtonRect, xExtent);

    // The active look wins over the unread one. An unread page shows its unread pieces only while
    // flashOn is set, so toggling that mark between repaints makes the tab flash.
    Key left = kNormalLeft, text = kTextNormal;
    if (page.active) {
        left = kActiveLeft;
        text = kTextActive;
    } else if (extend && extend->unread && extend->flashOn) {
        left = kUnreadLeft;
        text = kTextUnread;
    }
    const wxBitmap leftPiece = Skin(m_keys[left]);
    const wxBitmap midPiece = Skin(m_keys[left + 1]);
    const wxBitmap rightPiece = Skin(m_keys[left + 2]);
    // All three pieces are needed, or the plain drawing below is used instead. The width test also
    // prevents a division by zero when the span is computed.
    if (leftPiece.IsOk() && midPiece.IsOk() && rightPiece.IsOk() && midPiece.GetWidth() > 0) {
        dc.DrawBitmap(leftPiece, tabX + 1, tabY + 1, false);
        // With tabX 0, a tab 100 wide, side pieces of 10 and a middle piece of 8, rightX is 89 and
        // midX is 11. The gap of 78 is rounded up to a span of 80, which ends at 91, two pixels
        // into the right piece. That piece is therefore drawn last, over the excess.
        const int rightX = tabX + tabWidth - rightPiece.GetWidth() - 1;
        const int midX = tabX + 1 + leftPiece.GetWidth();
        if (rightX > midX) {
            // Whole repetitions of the middle piece, as if laid one by one.
            const int span = (rightX - midX + midPiece.GetWidth() - 1) / midPiece.GetWidth() * midPiece.GetWidth();
            // The tiled picture is usually wider than the span, so the clip cuts it off. It ends
            // with this block, before the right piece is drawn.
            wxDCClipper clip(dc, midX, tabY + 1, span, midPiece.GetHeight());
            dc.DrawBitmap(TiledPiece(m_keys[left + 1], midPiece, span), midX, tabY + 1, false);
        }
        dc.DrawBitmap(rightPiece, rightX, tabY + 1, false);
    } else if (page.active) {
        dc.SetPen(m_basePen);
        dc.SetBrush(m_baseBrush);
        dc.DrawRectangle(tabX + 1, tabY + 1, tabWidth - 1, tabHeight - 4);
        dc.SetPen(*wxWHITE_PEN);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(tabX, tabY + 1, tabWidth, tabHeight - 4);
        dc.SetPen(m_basePen);
        dc.DrawPoint(tabX + 2, tabY + 1);
        dc.DrawPoint(tabX + tabWidth - 2, tabY + 1);
        // Fades from white at the top of this band to the base colour at its bottom, so it merges
        // with the white area above.
        dc.GradientFillLinear(wxRect(tabX + 2, tabY + tabHeight / 2 - 2, tabWidth - 2, tabHeight / 2), m_baseColour,
                              *wxWHITE, wxNORTH);
    } else {
        wxRect r(tabX + 3, tabY + 2, tabWidth - 4, (tabHeight - 3) / 2 - 1);
        dc.GradientFillLinear(r, m_baseColour, m_baseColour, wxNORTH);
        // The second band starts on the last row of the first, so no gap can show between them.
        r.y += r.height - 1;
        dc.GradientFillLinear(r, m_baseColour, m_baseColour, wxSOUTH);
    }

    // Keeps 8 pixels of the tab width free of text. Measuring goes through CaptionExtent, so the
    // prefixes tried while shortening are cached too and a repaint with the same widths mostly
    // costs lookups.
    const wxString caption = talvix::controls::EllipsizeToWidth(
        page.caption, tabWidth - 8, [&](const wxString& part) { return CaptionExtent(dc, part).x; });
    const wxColour colour = SkinColour(m_keys[text]);
    if (colour.IsOk()) dc.SetTextForeground(colour);
    // Drawn as it stands (a label would take "&" for a mnemonic), centred.
    const wxRect textBox(tabX, tabY + inRect.height - tabHeight, tabWidth + 2, tabHeight);
    // The box is 2 pixels wider than the tab: in a 100 pixel tab, a text 60 wide starts at (102 -
    // 60) / 2 = 21 from tabX.
    const wxSize textSize = CaptionExtent(dc, caption);
    dc.DrawText(caption, textBox.x + (textBox.width - textSize.x) / 2, textBox.y + (textBox.height - textSize.y) / 2);

    // kKeyCount stands for "no close picture" and remains when the state is none of the three
    // below, for example hidden.
    Key close = kKeyCount;
    if (closeButtonState == wxAUI_BUTTON_STATE_NORMAL) close = kCloseNormal;
    else if (closeButtonState == wxAUI_BUTTON_STATE_HOVER) close = kCloseHover;
    else if (closeButtonState == wxAUI_BUTTON_STATE_PRESSED) close = kClosePressed;
    if (close != kKeyCount) {
        const wxBitmap picture = Skin(m_keys[close]);
        if (picture.IsOk()) dc.DrawBitmap(picture, tabX + tabWidth - picture.GetWidth() - 3, tabY + 1, false);
    }
    dc.DestroyClippingRegion();
}

// Returns a strip at least `width` wide made of repeated copies of the piece, so a tab needs one
// blit instead of many. The piece must have a width above 0, since the code divides by it; DrawTab
// checks this first.
const wxBitmap& qBitmapAuiTabArt::TiledPiece(const wxString& key, const wxBitmap& piece, int width) {
    auto& [source, tiled] = m_tiled[key];
    // The strip is reused only if it was built from this same bitmap, so a different picture under
    // the same key causes a rebuild.
    if (tiled.IsOk() && source.IsSameAs(piece) && tiled.GetWidth() >= width) return tiled;
    source = piece;
    const int step = piece.GetWidth();
    // Rounds down to whole pieces and adds one, so the result always exceeds the requested width.
    // A piece of 8 and a width of 80 give 512 / 8 * 8 + 8 = 520, enough for later, wider tabs as
    // well.
    const int wide = std::max(width, 512) / step * step + step;
    tiled = wxBitmap(wide, piece.GetHeight(), piece.GetDepth());
    wxMemoryDC dc(tiled);
    for (int x = 0; x < wide; x += step) dc.DrawBitmap(piece, x, 0, false);
    // Deselecting releases the bitmap, which must not stay selected in this context when it is
    // drawn elsewhere.
    dc.SelectObject(wxNullBitmap);
    return tiled;
}

bool qBitmapAuiTabArt::LeftButtonBlinks(wxWindow* wnd) const {
    auto* tabs = dynamic_cast<wxAuiTabCtrl*>(wnd);
    if (!tabs) return false;
    const wxAuiNotebookPageArray& pages = tabs->GetPages();
    // Looks at the pages scrolled off to the left. The first unread one decides with its flash
    // phase, and later ones are not consulted.
    for (size_t i = 0; i < tabs->GetTabOffset() && i < pages.GetCount(); ++i) {
        QAuiNotebookPageExtend* extend = ExtendOf(pages[i].window);
        if (extend && extend->unread) return extend->flashOn;
    }
    return false;
}

bool qBitmapAuiTabArt::RightButtonBlinks(wxWindow* wnd, const wxRect& inRect) {
    auto* tabs = dynamic_cast<wxAuiTabCtrl*>(wnd);
    if (!tabs) return false;
    const wxAuiNotebookPageArray& pages = tabs->GetPages();
    const unsigned int flags = tabs->GetFlags();
    wxClientDC dc(wnd);
    int sum = 0;
    for (size_t i = tabs->GetTabOffset(); i < pages.GetCount(); ++i) {
        const wxAuiNotebookPage& page = pages[i];
        const bool close = (flags & wxAUI_NB_CLOSE_ON_ALL_TABS) || ((flags & wxAUI_NB_CLOSE_ON_ACTIVE_TAB) && page.active);
        int extent = 0;
        const wxSize size = GetTabSize(dc, wnd, page.caption, page.bitmap, page.active,
                                       close ? wxAUI_BUTTON_STATE_NORMAL : wxAUI_BUTTON_STATE_HIDDEN, &extent);
        // The extent is the step to the next tab, while the last tab counts with its full width.
        // In a strip of 200 with extents 90 and 90 and a last tab of 95, the sums are 90, 180 and
        // 275, so only the third tab reaches the edge.
        sum += i + 1 < pages.GetCount() ? extent : size.x;
        if (sum < inRect.width) continue;
        QAuiNotebookPageExtend* extend = ExtendOf(page.window);
        if (extend && extend->unread) return extend->flashOn;
    }
    return false;
}

wxBitmap qBitmapAuiTabArt::ButtonBitmap(wxWindow* wnd, const wxRect& inRect, int bitmapId, int buttonState) {
    const bool disabled = (buttonState & wxAUI_BUTTON_STATE_DISABLED) != 0;
    // Flashing takes precedence over the hover and pressed pictures, but not on a disabled button.
    // If the skin has no flash picture, the picture for the button's state is used.
    if (bitmapId == kButtonLeft && !disabled && LeftButtonBlinks(wnd)) {
        const wxBitmap flash = Skin(m_keys[kLeftFlash]);
        if (flash.IsOk()) return flash;
    }
    if (bitmapId == kButtonRight && !disabled && RightButtonBlinks(wnd, inRect)) {
        const wxBitmap flash = Skin(m_keys[kRightFlash]);
        if (flash.IsOk()) return flash;
    }
    Key first;
    if (bitmapId == kButtonList) first = kListNormal;
    else if (bitmapId == kButtonLeft) first = kLeftNormal;
    else if (bitmapId == kButtonRight) first = kRightNormal;
    else return wxBitmap();
    // The states are compared for equality, so a disabled button or a combination of flags gets an
    // invalid bitmap and DrawButton decides what happens.
    if (buttonState == wxAUI_BUTTON_STATE_NORMAL) return Skin(m_keys[first]);
    if (buttonState == wxAUI_BUTTON_STATE_HOVER) return Skin(m_keys[first + 1]);
    if (buttonState == wxAUI_BUTTON_STATE_PRESSED) return Skin(m_keys[first + 2]);
    return wxBitmap();
}

void qBitmapAuiTabArt::DrawButton(wxDC& dc, wxWindow* wnd, const wxRect& inRect, int bitmapId, int buttonState,
                                  int orientation, wxRect* outRect) {
    const wxBitmap picture = ButtonBitmap(wnd, inRect, bitmapId, buttonState);
    if (picture.IsOk()) {
        const int x = orientation == wxLEFT ? inRect.x : inRect.x + inRect.width - picture.GetWidth();
        const int y = (inRect.height + inRect.y) / 2 - picture.GetHeight() / 2;
        dc.DrawBitmap(picture, x, y, false);
        // Reports the picture's own rectangle, so the clickable area matches what was drawn.
        if (outRect) *outRect = wxRect(x, y, picture.GetWidth(), picture.GetHeight());
        return;
    }
    if (buttonState == wxAUI_BUTTON_STATE_DISABLED) {
        // A disabled button without a picture stays invisible: the inner art draws it on the
        // scratch context, yet still fills outRect for the caller.
        m_inner->DrawButton(ScratchDC(), wnd, inRect, bitmapId, buttonState, orientation, outRect);
        return;
    }
    m_inner->DrawButton(dc, wnd, inRect, bitmapId, buttonState, orientation, outRect);
}

qBitmapAuiToolbarArt::qBitmapAuiToolbarArt() {
    m_baseColour = wxColour(179, 220, 238);
    m_highlightColour = wxColour(179, 220, 238);
}

void qBitmapAuiToolbarArt::DrawBackground(wxDC& dc, wxWindow*, const wxRect& rect) {
    // Equal start and end colours make this a flat fill in the colour set by the constructor.
    dc.GradientFillLinear(rect, m_baseColour, m_baseColour, wxSOUTH);
}
