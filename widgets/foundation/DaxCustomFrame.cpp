/*
 * Builds a frame in one step, or in two through the default constructor and a later Create;
 * skinning is a separate step that the owner triggers with Attach.
 */
#include "DaxCustomFrame.h"

#include <wx/statusbr.h>

#include "SkinWindowEngine.h"

wxIMPLEMENT_DYNAMIC_CLASS(DaxCustomFrame, wxFrame);

wxBEGIN_EVENT_TABLE(DaxCustomFrame, wxFrame)
wxEND_EVENT_TABLE()

DaxCustomFrame::DaxCustomFrame() {
    Init();
}

DaxCustomFrame::DaxCustomFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style, const wxString& name) {
    Init();
    Create(parent, id, title, pos, size, style, name);
}

void DaxCustomFrame::Init() {}

bool DaxCustomFrame::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                            const wxSize& size, long style, const wxString& name) {
    return wxFrame::Create(parent, id, title, pos, size, style, name);
}

void DaxCustomFrame::Attach() {
    SkinWindowEngine::Get()->Attach(this, "Main_Frame", 2, 0);
    // Only a status bar that exists at this moment is skinned, so create it before calling Attach.
    if (wxStatusBar* statusBar = GetStatusBar()) SkinWindowEngine::Get()->Attach(statusBar, "Main_Frame", 4, 0);
}
