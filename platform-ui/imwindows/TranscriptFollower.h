#pragma once
// Keeps a chat transcript at its end while the user reads there.
#include <functional>

#include <wx/gdicmn.h>

class wxButton;
class wxKespRichTextCtrl;
class wxWindow;

/// Decides, around each write into a transcript, whether the new lines
/// scroll into view: they do when the user was at the end; a user who has
/// scrolled up to read keeps the place, and a "new lines below" button
/// (hidden otherwise) says that lines wait there and leads to them.
/// Whatever makes the text taller while its end is in view (pictures that
/// get their size after the lines were written) keeps the end in view.
class TranscriptFollower {
public:
    /// `transcript` and the button are made by the caller; wx owns them.
    TranscriptFollower(wxKespRichTextCtrl* transcript, wxButton* newLinesBelow);
    ~TranscriptFollower();
    TranscriptFollower(const TranscriptFollower&) = delete;
    TranscriptFollower& operator=(const TranscriptFollower&) = delete;

    /// Whether the end of the transcript is in view.
    bool IsAtEnd() const;
    /// Notes where the user is, before lines are written; `keepPlace` keeps
    /// the view where it is even at the end (lines go in above the end).
    void BeforeWrite(bool keepPlace = false);
    /// Whether the view was at the end when the write began.
    bool WasAtEnd() const { return m_wasAtEnd; }
    /// After the write: to the end when the user was there (or `toEnd`),
    /// otherwise back to where the user was, with the button shown.
    void AfterWrite(bool toEnd = false);
    /// Lines came below the place the user reads: the button says so.
    void ShowNewLinesBelow();
    /// Shows the last line and hides the button.
    void ScrollToEnd();
    /// The user moved the view: reaching the end hides the button.
    void OnUserScrolled();
    bool HasNewLinesBelow() const;
    /// Called (later, from the event loop) when the user brought the view to the end.
    void SetOnReachedEnd(std::function<void()> reachedEnd) { m_reachedEnd = std::move(reachedEnd); }
    /// Asked first when the user asks for the end (the button, Ctrl+End): true
    /// when it took the view there itself (the window holds older lines only).
    void SetJumpToEnd(std::function<bool()> jumpToEnd) { m_jumpToEnd = std::move(jumpToEnd); }

private:
    /// Scrolls to the end of the text as it is laid out now.
    void ScrollToLaidOutEnd();

    wxKespRichTextCtrl* m_transcript;
    wxButton* m_newLinesBelow;
    bool m_wasAtEnd = true;
    wxPoint m_viewStart;
    std::function<void()> m_reachedEnd;
    std::function<bool()> m_jumpToEnd;
};
