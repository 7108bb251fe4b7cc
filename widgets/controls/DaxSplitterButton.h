#pragma once
// The narrow arrow button on the splitter between two panes: each click flips
// the arrow and posts daxEVT_SPLITTERBTN_CHANGED.
#include <wx/bitmap.h>
#include <wx/panel.h>

#include "daxSplitterButtonEvent.h"

class QBitmapButton;

class DaxSplitterButton : public wxPanel {
public:
    /// Which pictures belong to which state: DirectionLeft shows the left
    /// pictures in state 1, DirectionRight in state 2.
    enum SplitterDirection { DirectionLeft = 0, DirectionRight = 1 };
    static constexpr int kArrowButtonId = 10001;

    DaxSplitterButton() { Init(); }
    DaxSplitterButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                      const wxString& name = wxASCII_STR(wxPanelNameStr));

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                const wxString& name = wxASCII_STR(wxPanelNameStr));

    void SetDirection(SplitterDirection direction);
    SplitterDirection GetDirection() const { return m_direction; }
    int GetState() const { return m_state; }
    QBitmapButton* GetArrowButton() const { return m_button; }

private:
    void Init();
    void CreateContrles();
    void SetBtn();
    void OnSize(wxSizeEvent& event);
    void OnBtnArrow(wxCommandEvent& event);

    wxBitmap m_leftNormal;
    wxBitmap m_leftHover;
    wxBitmap m_rightNormal;
    wxBitmap m_rightHover;
    SplitterDirection m_direction = DirectionLeft;
    QBitmapButton* m_button = nullptr;  // child window
    int m_state = 0;

    wxDECLARE_EVENT_TABLE();
};
