#pragma once
// The main window's word that received messages cannot be kept, and the
// retries that end it.
#include <functional>

#include <wx/panel.h>
#include <wx/timer.h>

#include "DaxRecordManager.h"

class wxStaticText;

/// A bar at the foot of the main window's pages, shown while the message
/// records take nothing (read-only, full, not opened, a failed write). Then
/// nothing received is acknowledged: the signed-in stream is ended so that
/// the server keeps the rest for the next one, and the records are tried
/// again with growing delays. Once they take lines the bar goes and
/// `signInAgain` runs (a session ended for it signs in again).
class StoreFaultBar : public wxPanel {
public:
    StoreFaultBar(wxWindow* parent, std::function<void()> relayout, std::function<void()> signInAgain);
    ~StoreFaultBar() override;

    /// The user's words for `fault` (empty for none).
    static wxString Describe(StoreFault fault);
    /// The height it takes under the pages: three lines of its text.
    int BarHeight() const;
    /// What the bar says now.
    wxString Text() const;
    /// The delay before the next try of the records (growing while they fail).
    int RetryDelayMs() const { return m_delayMs; }

    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLastRetryMs = 15000;

private:
    void OnFault(StoreFault fault);
    void OnRetry(wxTimerEvent& event);

    std::function<void()> m_relayout;
    std::function<void()> m_signInAgain;
    wxStaticText* m_text = nullptr;
    wxTimer m_retry;
    int m_delayMs = kFirstRetryMs;
};
