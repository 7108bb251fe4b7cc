/*
 * Keeps one lazily created topmost window that shows a picture scaled to a fixed square.
 * GetInstance creates it, Find only looks, and the destructor clears the shared pointer so that a
 * later GetInstance builds a new window. SetPicture loads and scales a file, and HasPicture reads
 * the outcome back from the bitmap control.
 */
#include "DaxTalkHeadFrame.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

wxDEFINE_EVENT(talEVT_HEADICON_CHANGED, wxCommandEvent);

namespace {
DaxTalkHeadFrame* s_talkHeadFrame = nullptr;
constexpr int kSide = 96;
}  // namespace

DaxTalkHeadFrame* DaxTalkHeadFrame::GetInstance() {
    if (!s_talkHeadFrame) s_talkHeadFrame = new DaxTalkHeadFrame;
    return s_talkHeadFrame;
}

DaxTalkHeadFrame* DaxTalkHeadFrame::Find() {
    return s_talkHeadFrame;
}

DaxTalkHeadFrame::DaxTalkHeadFrame()
    : wxFrame(nullptr, wxID_ANY, _("Head Picture"), wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW) {
    auto* panel = new wxPanel(this);
    m_picture = new wxStaticBitmap(panel, wxID_ANY, wxNullBitmap, wxDefaultPosition, wxSize(kSide, kSide));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_picture, 0, wxALL, 12);
    panel->SetSizer(column);
    // The 12 pixel border counts on both sides: 96 + 24 gives 120 by 120.
    SetClientSize(kSide + 24, kSide + 24);
}

DaxTalkHeadFrame::~DaxTalkHeadFrame() {
    if (s_talkHeadFrame == this) s_talkHeadFrame = nullptr;
}

bool DaxTalkHeadFrame::SetPicture(const wxString& path) {
    wxImage image;
    {
        wxLogNull quiet;  // a broken file is reported by the answer, not a log box
        if (!path.empty() && wxFileName::FileExists(path)) image.LoadFile(path);
    }
    if (!image.IsOk()) {
        m_picture->SetBitmap(wxNullBitmap);
        return false;
    }
    // Proportions are not kept: a 200 by 100 image becomes 96 by 96.
    m_picture->SetBitmap(wxBitmap(image.Scale(kSide, kSide, wxIMAGE_QUALITY_HIGH)));
    return true;
}

bool DaxTalkHeadFrame::HasPicture() const {
    return m_picture->GetBitmap().IsOk();
}
