#include "TranscriptFollower.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/richtext/richtextctrl.h>

#include "wxKespRichTextCtrl.h"

namespace {
/// The view's first and last shown pixel rows against the laid-out height.
struct View {
    int top;
    int height;
    int contentHeight;
};

View ViewOf(const wxRichTextCtrl& transcript) {
    int unitX = 0, unitY = 0;
    transcript.GetScrollPixelsPerUnit(&unitX, &unitY);
    return View{transcript.GetViewStart().y * std::max(unitY, 1), transcript.GetClientSize().y,
                transcript.GetVirtualSize().y};
}
}  // namespace

TranscriptFollower::TranscriptFollower(wxKespRichTextCtrl* transcript, wxButton* newLinesBelow)
    : m_transcript(transcript), m_newLinesBelow(newLinesBelow) {
    m_newLinesBelow->Hide();
    // Pictures get their size after their lines were written and scrolled
    // to: a reader at the end stays there as they grow the text.
    m_transcript->SetOnGrown([this](bool endWasInView) {
        if (endWasInView) ScrollToLaidOutEnd();
    });
    m_newLinesBelow->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (m_jumpToEnd && m_jumpToEnd()) return;
        ScrollToEnd();
        if (m_reachedEnd) m_transcript->CallAfter(m_reachedEnd);
    });
    // Whatever moves the view down may reach the end.
    for (wxEventType type : {wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEDOWN,
                             wxEVT_SCROLLWIN_THUMBRELEASE, wxEVT_SCROLLWIN_THUMBTRACK})
        m_transcript->Bind(wxEventTypeTag<wxScrollWinEvent>(type), [this](wxScrollWinEvent& event) {
            event.Skip();
            m_transcript->CallAfter([this] { OnUserScrolled(); });
        });
    m_transcript->Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& event) {
        event.Skip();
        if (event.GetWheelRotation() < 0) m_transcript->CallAfter([this] { OnUserScrolled(); });
    });
    m_transcript->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        event.Skip();
        // The control finds no line at the very end (after the last line end): the end is sought here.
        if (event.GetKeyCode() == WXK_END && event.ControlDown())
            m_transcript->CallAfter([this] {
                if (m_jumpToEnd && m_jumpToEnd()) return;
                ScrollToEnd();
                if (m_reachedEnd) m_reachedEnd();
            });
    });
    m_transcript->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
        event.Skip();
        OnUserScrolled();
    });
}

TranscriptFollower::~TranscriptFollower() {
    // The transcript, a child of the window, outlives its owner's members.
    m_transcript->SetOnGrown(nullptr);
}

bool TranscriptFollower::IsAtEnd() const {
    const View view = ViewOf(*m_transcript);
    int unitX = 0, unitY = 0;
    m_transcript->GetScrollPixelsPerUnit(&unitX, &unitY);
    // Within one scroll step of the bottom counts as there.
    return view.top + view.height + std::max(unitY, 1) >= view.contentHeight;
}

void TranscriptFollower::BeforeWrite(bool keepPlace) {
    // A window not on the screen has no reader: it opens at its newest lines.
    m_wasAtEnd = !keepPlace && (!m_transcript->IsShownOnScreen() || IsAtEnd());
    m_viewStart = m_transcript->GetViewStart();
}

void TranscriptFollower::AfterWrite(bool toEnd) {
    if (toEnd || m_wasAtEnd) {
        ScrollToEnd();
        return;
    }
    // Writing may move the view with the caret: the reader stays on the lines being read.
    if (m_transcript->GetViewStart() != m_viewStart) m_transcript->Scroll(m_viewStart);
    ShowNewLinesBelow();
}

void TranscriptFollower::ShowNewLinesBelow() {
    if (m_newLinesBelow->IsShown()) return;
    m_newLinesBelow->Show();
    m_newLinesBelow->GetParent()->Layout();
}

void TranscriptFollower::ScrollToEnd() {
    // A long line is laid out whole first, or the end sought is where the old end was.
    m_transcript->LayoutContent();
    ScrollToLaidOutEnd();
    if (m_newLinesBelow->IsShown()) {
        m_newLinesBelow->Hide();
        m_newLinesBelow->GetParent()->Layout();
    }
}

void TranscriptFollower::ScrollToLaidOutEnd() {
    int unitX = 0, unitY = 0;
    m_transcript->GetScrollPixelsPerUnit(&unitX, &unitY);
    if (unitY > 0) {
        const View view = ViewOf(*m_transcript);
        const int last = std::max(0, (view.contentHeight - view.height + unitY - 1) / unitY);
        m_transcript->Scroll(-1, last);
    }
    m_transcript->ShowPosition(m_transcript->GetLastPosition());
}

void TranscriptFollower::OnUserScrolled() {
    if (!IsAtEnd()) return;
    if (m_newLinesBelow->IsShown()) {
        m_newLinesBelow->Hide();
        m_newLinesBelow->GetParent()->Layout();
    }
    if (m_reachedEnd) m_reachedEnd();
}

bool TranscriptFollower::HasNewLinesBelow() const {
    return m_newLinesBelow->IsShown();
}
