#pragma once
// A skinned progress dialog: message, gauge, elapsed/estimated/remaining
// time, optional Skip and Cancel buttons.
#include <memory>

#include <wx/dialog.h>
#include <wx/progdlg.h>

class wxButton;
class wxGauge;
class wxStaticText;
class wxWindowDisabler;

/// Smooths the time estimate: after the first seconds a change is shown only
/// once it has pointed the same way `delay` times in a row.
struct talProgressEstimate {
    unsigned long lastEstimateTime = 0;  // elapsed seconds at the last estimate
    int delay = 3;
    int counter = 0;
    unsigned long displayed = 0;  // estimate shown, seconds

    /// One step at `elapsed` seconds for a (scaled) value of `maximum`; value is not 0.
    void Step(unsigned long elapsed, int value, int maximum);
    /// Seconds left by the displayed estimate, 0 when passed.
    unsigned long Remaining(unsigned long elapsed) const { return displayed > elapsed ? displayed - elapsed : 0; }
};

class talProgressDialog : public wxDialog {
public:
    /// Style bits, the toolkit's progress-dialog values (wxPD_*).
    talProgressDialog(const wxString& title, const wxString& message, int maximum = 100,
                      wxWindow* parent = nullptr, int style = wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    ~talProgressDialog() override;

    bool Show(bool show = true) override;
    using wxDialog::Update;  // the repaint

    /// Moves the gauge to `value` (of the maximum given at construction) and
    /// updates message and times. False once cancelled. Runs no events of
    /// its own: owners feed it from the main loop (a timer tick), where a
    /// nested loop could destroy the owner, and this dialog, under the call.
    virtual bool Update(int value, const wxString& message = wxEmptyString, bool* skip = nullptr);
    /// Moves the gauge without a value; without a gauge only message and times change.
    virtual bool Pulse(const wxString& message = wxEmptyString, bool* skip = nullptr);

    /// "h:mm:ss", or the translated "Unknown" for (unsigned long)-1.
    static wxString FormatTime(unsigned long seconds);
    /// The factor that keeps the gauge's range within what a native gauge holds.
    static unsigned int ScaleFactor(int maximum) { return maximum > 0 ? unsigned(maximum) / 65536u + 1u : 1u; }

    enum State { Uncancelable = -1, Canceled = 0, Continue = 1, Finished = 2 };
    int GetState() const { return m_state; }
    int GetScaledMaximum() const { return m_maximum; }
    wxGauge* GetGauge() const { return m_gauge; }
    wxString GetMessage() const;
    /// Wraps the message to the dialog's width (after the owner sized it).
    void FitMessage();
    wxString GetTimeText(int row) const;  // 0 elapsed, 1 estimated, 2 remaining

protected:
    /// Re-enables the windows disabled at construction.
    void ReenableOtherWindows();
    /// Sets a time label when the text differs.
    void SetTimeLabel(unsigned long seconds, wxStaticText* label);

    void OnCancel(wxCommandEvent& event);
    void OnSkip(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnPaint(wxPaintEvent& event);

private:
    wxStaticText* CreateTimeRow(wxSizer* sizer, const wxString& caption);
    void DisableCancel();
    void DisableSkip();
    void EnableCancelAsClose();
    bool Finish(const wxString& message);
    void SetMessage(const wxString& message);

    wxGauge* m_gauge = nullptr;
    wxStaticText* m_msg = nullptr;
    wxString m_message;  // as given, before any wrapping
    wxStaticText* m_elapsed = nullptr;
    wxStaticText* m_estimated = nullptr;
    wxStaticText* m_remaining = nullptr;
    long m_timeStart = 0;
    wxWindow* m_parentTop = nullptr;
    int m_state = Uncancelable;
    bool m_skip = false;
    wxButton* m_btnAbort = nullptr;
    wxButton* m_btnSkip = nullptr;
    int m_maximum = 0;
    int m_pdStyle = 0;
    talProgressEstimate m_estimate;
    bool m_hasAbortButton = false;
    bool m_hasSkipButton = false;
    unsigned int m_factor = 1;
    std::unique_ptr<wxWindowDisabler> m_winDisabler;

    wxDECLARE_CLASS(talProgressDialog);
};
