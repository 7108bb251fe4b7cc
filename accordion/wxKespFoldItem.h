#pragma once
// One page of a fold book: a 20-pixel caption over the page's own window.
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/panel.h>

#include "kespFoldDefs.h"

class wxKespFoldCaption;
class wxKespFoldEvent;

/// A fold page; the book expands and collapses it.
class KESPFOLD_API wxKespFoldItem : public wxPanel {
public:
    wxKespFoldItem() { Init(); }
    /// `expanded` is left to the book, which opens or closes the page itself.
    wxKespFoldItem(wxWindow* parent, const wxString& label, bool expanded = false);
    /// As above, then `window` becomes the page's window.
    wxKespFoldItem(wxWindow* parent, const wxString& label, wxWindow* window, bool expanded = false);
    ~wxKespFoldItem() override;

    static int GetCaptionHeigth() { return 20; }

    void Init();

    /// The caption's text.
    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override;

    /// Makes `window` the page's window, below the caption.
    void SetFoldWindow(wxWindow* window);
    wxWindow* GetFoldWindow() const { return m_window; }

    void SetCaptionBitmap(const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& pressed);
    void SetCaptionFont(const wxFont& font, const wxColour& colour);

    bool IsExpand() const;
    /// Opens the page and tells the book; nothing happens when it is open.
    void Expand();
    /// Closes the page and tells the book; nothing happens when it is closed.
    void Collapse();
    void SendCollapseEvent(bool expanded);

    // wx's own Layout() stays callable beside the placing one.
    using wxPanel::Layout;
    /// Moves the page to `pt`; answers its size.
    virtual wxSize Layout(const wxPoint& pt);

private:
    void OnSize(wxSizeEvent& event);
    void OnFoldEvent(wxKespFoldEvent& event);

    wxKespFoldCaption* m_caption;
    wxWindow* m_window;
    wxSize m_windowSize;  // a fixed size for the page window; the default keeps the window's own

    wxDECLARE_EVENT_TABLE();
};
