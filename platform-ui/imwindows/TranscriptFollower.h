#pragma once
// Keeps a chat transcript at its end while the user reads there.
#include <wx/gdicmn.h>

class wxButton;
class wxRichTextCtrl;
class wxWindow;

/// Decides, around each write into a transcript, whether the new lines
/// scroll into view: they do when the user was at the end; a user who has
/// scrolled up to read keeps the place, and a "new lines below" button
/// (hidden otherwise) says that lines wait there and leads to them.
class TranscriptFollower {
public:
    /// `transcript` and the button are made by the caller; wx owns them.
    TranscriptFollower(wxRichTextCtrl* transcript, wxButton* newLinesBelow);

    /// Whether the end of the transcript is in view.
    bool IsAtEnd() const;
    /// Notes where the user is, before lines are written.
    void BeforeWrite();
    /// After the write: to the end when the user was there (or `toEnd`),
    /// otherwise back to where the user was, with the button shown.
    void AfterWrite(bool toEnd = false);
    /// Shows the last line and hides the button.
    void ScrollToEnd();
    /// The user moved the view: reaching the end hides the button.
    void OnUserScrolled();
    bool HasNewLinesBelow() const;

private:
    wxRichTextCtrl* m_transcript;
    wxButton* m_newLinesBelow;
    bool m_wasAtEnd = true;
    wxPoint m_viewStart;
};
