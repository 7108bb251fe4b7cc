#pragma once
// An accordion: pages stacked top to bottom, each a caption over its window;
// a click on a caption opens or closes its page.
#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/panel.h>

#include "kespFoldDefs.h"

class wxKespFoldItem;
class wxKespFoldEvent;

/// The fold book; its parent hears of every change through wxEVT_KESPFOLD_EVENT.
class KESPFOLD_API wxKespFoldBook : public wxPanel {
public:
    wxKespFoldBook() = default;
    wxKespFoldBook(wxWindow* parent, wxWindowID id, kespFold_Expand_Mode mode = kespFOLD_EXPAND_ONLYONE,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxTAB_TRAVERSAL | wxNO_BORDER);
    ~wxKespFoldBook() override;

    virtual bool Create(wxWindow* parent, wxWindowID id, kespFold_Expand_Mode mode = kespFOLD_EXPAND_ONLYONE,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                        long style = wxTAB_TRAVERSAL | wxNO_BORDER);

    /// Appends a page with the book's caption look, opened or closed.
    wxKespFoldItem* CreateFoldItem(const wxString& label, bool expanded);
    /// As above, with `window` as the page's window.
    wxKespFoldItem* CreateFoldItem(const wxString& label, wxWindow* window, bool expanded);

    /// Places every page from the top for the book's size and mode.
    void ReLayout();

    size_t GetItemCount() const { return m_items.size(); }
    /// The page at `index`, or nullptr when there is none.
    wxKespFoldItem* GetItem(size_t index) const;
    /// Hides every page and forgets them; they stay children of the book.
    void ClearFoldItem();

    void SetCaptionBitmap(const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& pressed);
    void SetCaptionFont(const wxFont& font, const wxColour& colour);

    void SetExpandMode(kespFold_Expand_Mode mode) { m_mode = mode; }
    kespFold_Expand_Mode GetExpandMode() const { return m_mode; }

    /// The current width and the height of all captions.
    virtual wxSize GetLeastSize();

private:
    void OnSize(wxSizeEvent& event);
    void OnFoldEvent(wxKespFoldEvent& event);
    bool IsOwnPage(const wxObject* object) const;

    std::vector<wxKespFoldItem*> m_items;  // children of the book, top to bottom
    wxFont m_captionFont;
    wxColour m_captionColour;
    wxBitmap m_normal, m_hover, m_pressed;
    kespFold_Expand_Mode m_mode = kespFOLD_EXPAND_ONLYONE;

    wxDECLARE_EVENT_TABLE();
};
