#pragma once
// Stand-in until the organisation-download progress of the shared controls
// library lands: the interface the main window implements for it.

/// A window that shows the organisation-download progress.
class IProgressUsers {
public:
    virtual ~IProgressUsers() = default;
    virtual void UpdateOrgProgrss() = 0;
    virtual void ClearProgDownload() = 0;
    virtual void CancelProgDownload() = 0;
    virtual void FinishProgDownload() = 0;
    /// Keeps the progress dialog above its user's window.
    void KeepProgZOrder() {}
};
