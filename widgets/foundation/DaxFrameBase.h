/*
 * Supports both ways of building a frame, and puts the colouring in Create so that both get it.
 */
#pragma once
// A frame painted with the skin's window background when it is created.
#include <wx/frame.h>

class DaxFrameBase : public wxFrame {
public:
    // Leaves the frame without a window until Create is called.
    DaxFrameBase() = default;
    DaxFrameBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE,
                 const wxString& name = wxFrameNameStr);
    ~DaxFrameBase() override = default;

    // Derived overrides are bypassed by the full constructor, which names this class's version
    // explicitly.
    virtual bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE,
                        const wxString& name = wxFrameNameStr);
};
