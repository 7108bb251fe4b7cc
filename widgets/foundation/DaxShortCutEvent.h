/*
 * Carries one click from a shortcut pane: whether the caption or an item was hit, and for an item
 * its id and key. The sender fills it in, and handlers read it while it climbs the window chain.
 */
#pragma once
// The event a shortcut pane sends up the window chain for a click on its
// caption or on one of its items.
#include <wx/event.h>

class DaxShortCutEvent : public wxCommandEvent {
public:
    DaxShortCutEvent(wxEventType commandType = wxEVT_NULL, int id = 0);
    DaxShortCutEvent(const DaxShortCutEvent& other) = default;

    bool IsCaptionClicked() const { return m_captionClicked; }
    bool IsItemClicked() const { return m_itemClicked; }
    bool Collapsed() const { return m_collapse; }
    bool Expanded() const { return !m_collapse; }
    wxString GetClickedKey() const { return m_clickedKey; }
    int GetClickedId() const { return m_clickedId; }
    void SetClicketId(int id) { m_clickedId = id; }
    void SetClickedKey(const wxString& key) { m_clickedKey = key; }
    void SetCollapse(bool collapse) { m_collapse = collapse; }
    // The two click flags exclude each other; a new event has neither set.
    void SetCaptionClicked() {
        m_captionClicked = true;
        m_itemClicked = false;
    }
    void SetItemClicked() {
        m_itemClicked = true;
        m_captionClicked = false;
    }

    // The toolkit copies queued events through Clone; without this override the copy would be a
    // plain wxCommandEvent and lose the fields below.
    wxEvent* Clone() const override { return new DaxShortCutEvent(*this); }

private:
    int m_clickedId = 0;
    wxString m_clickedKey;
    bool m_collapse = false;
    bool m_itemClicked = false;
    bool m_captionClicked = false;

    wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(DaxShortCutEvent);
};

wxDECLARE_EXPORTED_EVENT(WXEXPORT, wxEVT_SHORTCUT_BUTTON_CLICKED, DaxShortCutEvent);
