#pragma once
// A collapsible shortcut pane: a "More..." caption over a scrolling column of
// shortcut items. Clicks reach the parent as DaxShortCutEvent.
#include <wx/list.h>
#include <wx/panel.h>

class DaxBorder;
class DaxShortCutEvent;
class DaxShortCutPanel;
class wxLinkText;

class DaxMainShortCut : public wxPanel {
public:
    DaxMainShortCut(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                    const wxString& name = wxASCII_STR(wxPanelNameStr));

    /// Adds the items of a shortcut file (children of the root with "key",
    /// "label" and "bitmap"); false when the file is missing or not well-formed.
    bool LoadFile(const wxString& path);
    long CreateShortCut(const wxString& key, long order, const wxString& label, const wxBitmap& bitmap);
    void Collapse();
    void Expand();
    bool IsCollapsed() const;
    virtual int GetCaptionHeight() { return 20; }
    void GetShortCutOrders(wxList&) {}

    DaxShortCutPanel* GetItemPanel() const { return m_panel; }
    DaxBorder* GetCaptionFrame() const { return m_border; }
    wxLinkText* GetCaptionLink() const { return m_caption; }

    /// Where pictures named by relative paths are looked up: the install folder.
    static wxString ResolvePicturePath(const wxString& path);

protected:
    void OnSize(wxSizeEvent& event);
    void OnShortCut(DaxShortCutEvent& event);
    void OnCaptionButton(wxCommandEvent& event);

private:
    DaxShortCutPanel* m_panel = nullptr;
    wxLinkText* m_caption = nullptr;
    DaxBorder* m_border = nullptr;
};
