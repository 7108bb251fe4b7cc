#include "QAuiNotebookPageExtendContainer.h"

#include <wx/aui/auibook.h>

QAuiNotebookPageExtendContainer* QAuiNotebookPageExtendContainer::GetInstance() {
    static QAuiNotebookPageExtendContainer container;
    return &container;
}

QAuiNotebookPageExtendContainer::QAuiNotebookPageExtendContainer() = default;

QAuiNotebookPageExtend* QAuiNotebookPageExtendContainer::GetPageExtend(wxWindow* page) {
    auto it = m_pages.find(page);
    return it == m_pages.end() ? nullptr : &it->second;
}

void QAuiNotebookPageExtendContainer::SetUnread(wxWindow* page, bool unread) {
    if (!page) return;
    QAuiNotebookPageExtend& record = m_pages[page];
    record.unread = unread;
    record.flashOn = unread;
    if (wxWindow* book = page->GetParent()) book->Refresh(false);
    UpdateTimer();
}

void QAuiNotebookPageExtendContainer::RemovePage(wxWindow* page) {
    m_pages.erase(page);
    UpdateTimer();
}

bool QAuiNotebookPageExtendContainer::IsBlinking() const { return m_timer && m_timer->IsRunning(); }

void QAuiNotebookPageExtendContainer::Flip() {
    for (auto& [page, record] : m_pages) {
        if (!record.unread) continue;
        record.flashOn = !record.flashOn;
        // The tabs are drawn by the notebook's tab controls, its children.
        if (wxWindow* book = page->GetParent()) {
            for (wxWindow* child : book->GetChildren())
                if (dynamic_cast<wxAuiTabCtrl*>(child)) child->Refresh(false);
        }
    }
}

void QAuiNotebookPageExtendContainer::UpdateTimer() {
    bool anyUnread = false;
    for (const auto& entry : m_pages) anyUnread = anyUnread || entry.second.unread;
    if (!anyUnread) {
        m_timer.reset();  // no timer outlives the last unread page
        return;
    }
    if (!m_timer) {
        m_timer = std::make_unique<wxTimer>();
        m_timer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Flip(); });
    }
    if (!m_timer->IsRunning()) m_timer->Start(kBlinkMs);
}
