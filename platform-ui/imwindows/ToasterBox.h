#pragma once
// The toaster: a small notice near the tray that opens what it announces.
#include <wx/string.h>

#include "qTipFrmBase.h"

/// What a toaster (or a flashing tray entry) stands for: the session kind
/// (task_flash_type), a display text and the session key.
struct dax_flash_task {
    int kind = 6;
    wxString text;
    wxString key;
};

/// Created with new and started with StartTip; frees itself. A click on it
/// opens the session of its flash task and ends the flashing.
class ToasterBox : public qTipFrmBase {
public:
    /// `key` (a session key) keeps one toaster per session: see ForSession.
    explicit ToasterBox(wxWindow* parent, const wxString& key = wxEmptyString);
    /// The toaster already showing for session `key`, or null.
    static ToasterBox* ForSession(const wxString& key);

    void SetFlashTask(const dax_flash_task& task) { m_task = task; }
    const dax_flash_task& GetFlashTask() const { return m_task; }
    /// "<who>: <text>" as the toaster's content.
    void InitShowContent(const wxString& who, const wxString& text);
    /// The result of a network fax: the first recipient and the file.
    void InitNetFaxShowContent(const wxString& nick, const wxString& fileName);
    /// Opens the announced session (what a click does).
    void OpenTask();

    /// Toasters alive right now (tests and the tray's bookkeeping).
    static int GetLiveCount();

protected:
    /// What a left click does: opens the task.
    virtual void OnLeftMouseClick() { OpenTask(); }

private:
    void OnClick(wxMouseEvent& event);

    dax_flash_task m_task;
};
