#pragma once
// The mix-in of a window that owns the organisation download: opens, feeds,
// finishes and cancels the wait dialog.
class DaxProgressDialog;
class wxWindow;

class IProgressUsers {
public:
    IProgressUsers() = default;
    /// An open dialog stays open; it forgets its owner when it closes.
    virtual ~IProgressUsers();
    IProgressUsers(const IProgressUsers&) = delete;
    IProgressUsers& operator=(const IProgressUsers&) = delete;

    /// The polling step, called by the dialog's timer once a second.
    virtual void UpdateOrgProgrss() = 0;
    /// Forgets the dialog (it calls this when it is destroyed).
    virtual void ClearProgDownload();

    DaxProgressDialog* GetProgDialog() const { return m_dialog; }

protected:
    virtual void CancelProgDownload();
    virtual void FinishProgDownload();

    void StartProgDownload(wxWindow* parent);
    void GoOnProgDownload(int value);
    void IsProgDownloadFailure();
    void KeepProgZOrder();

    int m_max = 0;              // the value that means complete
    int m_lastResult = 1;       // what the last Update returned
    int m_lastValue = -1;       // for the owner's stall detection
    int m_repeatCount = 0;      // for the owner's stall detection
    DaxProgressDialog* m_dialog = nullptr;  // a top-level window that destroys itself
};
