#pragma once
// The broadcast windows: a new broadcast (at once or timed) and the list of
// the user's waiting timed broadcasts.
#include <vector>

#include <wx/frame.h>

#include "BroadcastProtocol.h"
#include "ServerRequestFrame.h"

class wxButton;
class wxDatePickerCtrl;
class wxListCtrl;
class wxStaticText;
class wxTextCtrl;
class wxTimePickerCtrl;

/// A new broadcast: receivers picked from the organisation and the contact
/// groups, a title and the text; the timed one also a date and time.
class DaxBroadcastFrm : public ServerRequestFrame {
public:
    DaxBroadcastFrm(wxWindow* parent, bool timed);

    void SetReceivers(const wxArrayString& users, const wxArrayString& departments, const wxArrayString& groups);
    void SetText(const wxString& title, const wxString& body);
    /// The time of a timed broadcast (local time, to the minute).
    void SetTime(const wxDateTime& when);
    BroadcastDraft GetDraft() const;
    bool IsTimed() const { return m_timed; }
    /// Sends the broadcast; false (with the reason shown) when it cannot go.
    bool Send();
    /// Opens the user picker and takes what is picked.
    void ChooseReceivers();

private:
    void OnReply(bool ok, const wxXml2Node& payload, const wxString& error) override;
    void ShowReceivers();

    bool m_timed;
    BroadcastDraft m_draft;
    wxTextCtrl* m_receivers = nullptr;
    wxTextCtrl* m_title = nullptr;
    wxTextCtrl* m_body = nullptr;
    wxDatePickerCtrl* m_date = nullptr;
    wxTimePickerCtrl* m_time = nullptr;
    wxButton* m_send = nullptr;
};

/// The user's timed broadcasts that wait on the server; one window.
class TimerBroadcastListFrm : public ServerRequestFrame {
public:
    static TimerBroadcastListFrm* GetInstance();
    /// The open window, or null (never creates one).
    static TimerBroadcastListFrm* Find();
    ~TimerBroadcastListFrm() override;

    /// Asks the server for the list again.
    void Reload();
    /// Cancels the waiting broadcast `id` on the server; the list reloads after.
    bool CancelBroadcast(const wxString& id);
    const std::vector<BroadcastDraft>& GetItems() const { return m_items; }
    /// How many lists arrived so far.
    int GetLoadCount() const { return m_loads; }

private:
    TimerBroadcastListFrm();
    void OnReply(bool ok, const wxXml2Node& payload, const wxString& error) override;
    void ShowItems();

    wxListCtrl* m_list = nullptr;
    std::vector<BroadcastDraft> m_items;
    int m_loads = 0;
};
