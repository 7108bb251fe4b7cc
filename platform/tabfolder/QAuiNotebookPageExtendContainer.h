#pragma once
// Unread and blink state of notebook pages.
#include <map>
#include <memory>

#include <wx/timer.h>
#include <wx/window.h>

/// What a notebook keeps beside one page: whether it holds unread content
/// and whether it is in the visible phase of its blinking.
struct QAuiNotebookPageExtend {
    bool unread = false;
    bool flashOn = false;
};

/// The records of all pages of all notebooks of the process. One 500 ms timer
/// flips the blink phase of the unread pages and repaints their notebooks;
/// it runs only while some page is unread. GUI thread only.
class QAuiNotebookPageExtendContainer {
public:
    static QAuiNotebookPageExtendContainer* GetInstance();

    /// The page's record; null for a page never marked.
    QAuiNotebookPageExtend* GetPageExtend(wxWindow* page);
    /// Marks the page unread (it starts blinking) or read.
    void SetUnread(wxWindow* page, bool unread);
    /// Drops the page's record (the page goes).
    void RemovePage(wxWindow* page);
    /// One blink step, as the timer takes it.
    void Flip();
    bool IsBlinking() const;

    static constexpr int kBlinkMs = 500;

private:
    QAuiNotebookPageExtendContainer();
    void UpdateTimer();

    std::map<wxWindow*, QAuiNotebookPageExtend> m_pages;
    std::unique_ptr<wxTimer> m_timer;
};
