#pragma once
// A received broadcast, one window per broadcast id.
#include <map>

#include <wx/frame.h>

/// A received broadcast, one window per broadcast id.
class MsgRecvFrame : public wxFrame {
public:
    MsgRecvFrame(const wxString& id, const wxString& title, const wxString& text);
    ~MsgRecvFrame() override;

    /// The open window of `id`, or null.
    static MsgRecvFrame* GetFrame(const wxString& id);

private:
    wxString m_id;
    static std::map<wxString, MsgRecvFrame*> s_frames;
};
