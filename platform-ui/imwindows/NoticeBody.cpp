#include "NoticeBody.h"

#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "PeerTextBounds.h"
#include "ShownLine.h"
#include "WholeTextFrame.h"

namespace {
constexpr size_t kRunChars = 256;
}  // namespace

void AddNoticeBody(wxWindow& window, wxSizer& sizer, const wxString& text) {
    glyphpad::ShownTextLimits limits;
    limits.lines = 200;
    limits.chars = kNoticeShownChars;
    const glyphpad::ShownText shown = glyphpad::BoundShownText(text, limits);
    // The text control wraps one unbroken run by measuring it whole.
    auto* body = new wxTextCtrl(&window, wxID_ANY, glyphpad::BreakLongRuns(shown.text, kRunChars), wxDefaultPosition,
                                wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY);
    sizer.Add(body, 1, wxEXPAND);
    if (!shown.IsCut()) return;
    auto* more = new wxHyperlinkCtrl(&window, wxID_ANY, glyphpad::MoreLabel(shown), wxString());
    wxWindow* owner = &window;
    more->Bind(wxEVT_HYPERLINK, [owner, text](wxHyperlinkEvent&) {
        auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(owner));
        WholeTextFrame::Open(owner, top ? top->GetTitle() : wxString(), text);
    });
    sizer.Add(more, 0, wxALL, 4);
}
