/*
 * Shows a warning strip while messages cannot be stored, and keeps trying to recover.
 * DaxRecordManager reports to OnFault, which sets the text, has the stream ended and starts the
 * retry timer; OnRetry then asks the manager to recover, waiting longer after each failure. Once
 * the fault is gone, OnFault stops the timer, queues the new sign-in and hides the bar.
 */
#include "StoreFaultBar.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "DaxJabberJob.h"

StoreFaultBar::StoreFaultBar(wxWindow* parent, std::function<void()> relayout, std::function<void()> signInAgain)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE),
      m_relayout(std::move(relayout)),
      m_signInAgain(std::move(signInAgain)),
      m_retry(this) {
    SetBackgroundColour(wxColour(255, 236, 179));
    m_text = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    m_text->SetForegroundColour(wxColour(64, 32, 0));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_text, 1, wxEXPAND | wxALL, 4);
    SetSizer(sizer);
    Hide();
    Bind(wxEVT_TIMER, &StoreFaultBar::OnRetry, this);
    // The main window's width suits any screen: the text wraps to it.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // 8 is the sizer's 4-pixel border on both sides; the floor of 40 keeps the wrap width
        // positive while the bar is tiny.
        const int width = std::max(40, event.GetSize().x - 8);
        // Wrap writes line breaks into the label, so the full text is set again first; otherwise
        // breaks from a narrower width would remain.
        m_text->SetLabel(Describe(DaxRecordManager::GetInstance()->Fault()));
        m_text->Wrap(width);
    });
    DaxRecordManager::GetInstance()->WatchFault(this, [this](StoreFault fault) { OnFault(fault); });
    // A fault that began before the bar was built is handled here.
    if (DaxRecordManager::GetInstance()->Fault() != StoreFault::NoFault) OnFault(DaxRecordManager::GetInstance()->Fault());
}

StoreFaultBar::~StoreFaultBar() {
    // The manager may already be gone, hence the null check. The watch's callback holds this bar
    // and must not outlive it.
    if (DaxRecordManager* records = DaxRecordManager::Find()) records->UnwatchFault(this);
}

wxString StoreFaultBar::Describe(StoreFault fault) {
    if (fault == StoreFault::NoFault) return wxString();
    return wxString::Format(_("Messages cannot be kept: %s. The server keeps them meanwhile; "
                              "you are signed in again once they can be kept."),
                            DescribeStoreFault(fault));
}

// Three text lines plus both borders: a character height of 16 gives 56.
int StoreFaultBar::BarHeight() const { return m_text->GetCharHeight() * 3 + 8; }

wxString StoreFaultBar::Text() const { return m_text->GetLabelText(); }

void StoreFaultBar::OnFault(StoreFault fault) {
    const bool faulty = fault != StoreFault::NoFault;
    m_text->SetLabel(Describe(fault));
    m_text->Wrap(std::max(40, GetSize().x - 8));
    if (faulty) {
        // Nothing more of this stream can be acknowledged: it ends, after
        // the handling under way (this may run inside a message's dispatch).
        CallAfter([] { DaxJabberJob::GetInstance()->EndStreamUnstored(); });
        // A repeated report leaves a running timer and its grown delay alone.
        if (!m_retry.IsRunning()) {
            m_delayMs = kFirstRetryMs;
            m_retry.StartOnce(m_delayMs);
        }
    } else {
        m_retry.Stop();
        m_delayMs = kFirstRetryMs;
        // Put off until the current handling is done, as this may run inside Recover.
        CallAfter([this] {
            if (m_signInAgain) m_signInAgain();
        });
    }
    if (faulty != IsShown()) {
        Show(faulty);
        if (m_relayout) m_relayout();
    }
}

void StoreFaultBar::OnRetry(wxTimerEvent&) {
    // Recover clears the fault (OnFault) once a write holds.
    if (DaxRecordManager::GetInstance()->Recover()) return;
    // The timer fires once per start, so each failure must start it again, with the wait doubled
    // up to kLastRetryMs.
    m_delayMs = std::min(m_delayMs * 2, kLastRetryMs);
    m_retry.StartOnce(m_delayMs);
}
