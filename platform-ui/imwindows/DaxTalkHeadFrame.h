#pragma once
// The talk head: the own head picture, shown on top when it changes.
#include <wx/event.h>
#include <wx/frame.h>

class wxStaticBitmap;

/// The own head picture changed; the string names the new picture's file.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_HEADICON_CHANGED, wxCommandEvent);

/// The one talk-head window: a small topmost frame with the head picture.
class DaxTalkHeadFrame : public wxFrame {
public:
    static DaxTalkHeadFrame* GetInstance();
    /// The open window, or null (never creates one).
    static DaxTalkHeadFrame* Find();
    ~DaxTalkHeadFrame() override;

    /// Shows the picture of the image file `path`; false (the picture
    /// cleared) when it is not a readable image.
    bool SetPicture(const wxString& path);
    bool HasPicture() const;

private:
    DaxTalkHeadFrame();
    wxStaticBitmap* m_picture = nullptr;
};
