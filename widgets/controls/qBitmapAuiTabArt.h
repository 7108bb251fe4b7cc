#pragma once
// Notebook tabs and tool bars painted from skin pictures.
#include <array>
#include <map>
#include <memory>
#include <tuple>

#include <wx/aui/auibar.h>
#include <wx/aui/tabart.h>
#include <wx/dcmemory.h>

/// Which skin pictures a tab art uses.
enum DAXAUITAB_BITMAP_TYPE {
    DAXAUITAB_TALK = 1,
    DAXAUITAB_OTHER = 2,
    DAXAUITAB_SUBJECT = 3,
    DAXAUITAB_TALKTAB = 4,
};

/// Tabs of left, tiled middle and right skin pieces by state (normal,
/// active, unread and blinking), skinned close and strip buttons. Geometry
/// is the toolkit default art's: an inner default art answers it, every tab
/// measured as an active tab with a close button.
class qBitmapAuiTabArt : public wxAuiTabArt {
public:
    /// The skin keys in their roles, in the order of the key table.
    enum Key {
        kBackground,
        kNormalLeft, kNormalMid, kNormalRight,
        kActiveLeft, kActiveMid, kActiveRight,
        kUnreadLeft, kUnreadMid, kUnreadRight,
        kCloseNormal, kCloseHover, kClosePressed,
        kTextActive, kTextNormal, kTextUnread,
        kLeftNormal, kLeftHover, kLeftPressed, kLeftFlash,
        kRightNormal, kRightHover, kRightPressed, kRightFlash,
        kListNormal, kListHover, kListPressed,
        kKeyCount
    };

    explicit qBitmapAuiTabArt(int type = DAXAUITAB_TALK);
    ~qBitmapAuiTabArt() override;
    qBitmapAuiTabArt(const qBitmapAuiTabArt&) = delete;
    qBitmapAuiTabArt& operator=(const qBitmapAuiTabArt&) = delete;

    /// Takes the type and its keys; another value keeps the keys as they were.
    void SetAuiTabType(int type);
    int GetAuiTabType() const { return m_type; }
    const wxString& GetKey(Key key) const { return m_keys[key]; }
    /// Takes the other art's type (fonts, flags and sizes stay).
    void Copy(const qBitmapAuiTabArt& other);
    wxAuiTabArt* GetInnerArt() const { return m_inner.get(); }

    wxAuiTabArt* Clone() override;
    void SetFlags(unsigned int flags) override;
    void SetSizingInfo(const wxSize& tabCtrlSize, size_t tabCount, wxWindow* wnd = nullptr) override;
    void SetNormalFont(const wxFont& font) override;
    void SetSelectedFont(const wxFont& font) override;
    void SetMeasuringFont(const wxFont& font) override;
    void SetColour(const wxColour& colour) override;
    void SetActiveColour(const wxColour& colour) override;
    void DrawBorder(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
    void DrawBackground(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
    void DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& inRect, int closeButtonState,
                 wxRect* outTabRect, wxRect* outButtonRect, int* xExtent) override;
    void DrawButton(wxDC& dc, wxWindow* wnd, const wxRect& inRect, int bitmapId, int buttonState, int orientation,
                    wxRect* outRect) override;
    wxSize GetTabSize(wxDC& dc, wxWindow* wnd, const wxString& caption, const wxBitmapBundle& bitmap, bool active,
                      int closeButtonState, int* xExtent) override;
    int ShowDropDown(wxWindow* wnd, const wxAuiNotebookPageArray& items, int activeIdx) override;
    int GetIndentSize() override;
    int GetBorderWidth(wxWindow* wnd) override;
    int GetAdditionalBorderSpace(wxWindow* wnd) override;
    int GetBestTabCtrlSize(wxWindow* wnd, const wxAuiNotebookPageArray& pages, const wxSize& requiredBmpSize) override;
    void UpdateColoursFromSystem() override;

    /// The caption cut with "..." to `maxWidth` in the DC's current font.
    static wxString Ellipsize(wxDC& dc, const wxString& caption, int maxWidth);

private:
    /// The picture of a button by id and state, blinking first; invalid for none.
    wxBitmap ButtonBitmap(wxWindow* wnd, const wxRect& inRect, int bitmapId, int buttonState);
    bool LeftButtonBlinks(wxWindow* wnd) const;
    bool RightButtonBlinks(wxWindow* wnd, const wxRect& inRect);
    /// `piece` repeated side by side to at least `width` pixels, kept by key
    /// while the skin gives the same piece: one picture drawn per tab instead
    /// of one per repetition.
    const wxBitmap& TiledPiece(const wxString& key, const wxBitmap& piece, int width);
    /// The size of `text` in the tab font, kept: every paint measures the
    /// same few captions again, and measuring text is the dearest step.
    wxSize CaptionExtent(wxDC& dc, const wxString& text);
    /// Forgets the kept tab sizes (the fonts, flags or sizing changed).
    void ForgetTabSizes() { m_tabSizes.clear(); }
    /// The DC the default art draws its unseen pass into, made once.
    wxDC& ScratchDC();

    std::unique_ptr<wxAuiTabArt> m_inner;
    std::map<wxString, std::pair<wxBitmap, wxBitmap>> m_tiled;  // key -> piece it was made of, tiles
    std::map<wxString, wxSize> m_captionExtents;                 // in m_normalFont
    // The default art's tab size and extent by caption and picture size, for
    // the window they were measured in.
    std::map<std::tuple<wxString, int, int>, std::pair<wxSize, int>> m_tabSizes;
    wxWindow* m_tabSizesWindow = nullptr;
    wxBitmap m_scratchBitmap;
    std::unique_ptr<wxMemoryDC> m_scratch;
    wxFont m_normalFont;
    wxFont m_selectedFont;
    wxFont m_measuringFont;
    wxColour m_baseColour;
    wxPen m_basePen;
    wxPen m_borderPen;
    wxBrush m_baseBrush;
    int m_type = DAXAUITAB_TALK;
    std::array<wxString, kKeyCount> m_keys;
};

/// The default tool-bar art on a plain light-blue background.
class qBitmapAuiToolbarArt : public wxAuiDefaultToolBarArt {
public:
    qBitmapAuiToolbarArt();
    wxAuiToolBarArt* Clone() override { return new qBitmapAuiToolbarArt; }
    void DrawBackground(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
};
