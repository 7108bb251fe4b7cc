#pragma once
// A plain frame that its owner can hand to the skin engine as a main frame.
#include <wx/frame.h>

class DaxCustomFrame : public wxFrame {
public:
    DaxCustomFrame();
    DaxCustomFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE,
                   const wxString& name = wxASCII_STR(wxFrameNameStr));
    ~DaxCustomFrame() override = default;

    void Init();
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE,
                const wxString& name = wxASCII_STR(wxFrameNameStr));
    /// Skins the frame, and its status bar when it has one, as the main frame.
    void Attach();

private:
    wxDECLARE_DYNAMIC_CLASS(DaxCustomFrame);
    wxDECLARE_EVENT_TABLE();
};
