#pragma once
// A peer's whole text in a pane, laid out bounded.
#include <wx/panel.h>
#include <wx/string.h>

#include "PeerTextBounds.h"

class WholeTextFrame;
class wxHyperlinkCtrl;
class wxTextCtrl;

/// A read-only text control that lays out the first lines and characters
/// of its text (glyphpad::BoundShownText), an unbroken run of them broken
/// every kRunChars (16 K characters of one word cost the control half a
/// second of layout), and, under a cut one, an
/// "N more lines" link that opens the whole text in a WholeTextFrame: what
/// the pane costs is bounded by its limits, not by the text.
class BoundedTextView : public wxPanel {
public:
    static constexpr size_t kRunChars = 256;

    explicit BoundedTextView(wxWindow* parent, const glyphpad::ShownTextLimits& limits = {});

    /// Shows `text`; `title` names the window of its whole text.
    void SetText(const wxString& text, const wxString& title);
    void Clear() { SetText(wxString(), wxString()); }

    /// What the control lays out.
    wxString GetShownText() const;
    /// Whether part of the text is left out (and the link shows).
    bool IsCut() const { return !m_whole.empty(); }
    wxHyperlinkCtrl* GetMoreLink() const { return m_more; }
    /// Opens the whole text (what the link does); null when nothing is cut.
    WholeTextFrame* OpenWholeText();

private:
    glyphpad::ShownTextLimits m_limits;
    wxTextCtrl* m_shown = nullptr;
    wxHyperlinkCtrl* m_more = nullptr;
    wxString m_whole;  // of a cut text only
    wxString m_title;
};
