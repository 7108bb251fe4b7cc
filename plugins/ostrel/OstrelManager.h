#pragma once
// The customer-edition plug-in's manager: message types, system notices,
// room history pages and the other-password hand-off.
#include <atomic>
#include <map>

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "HistoryActionOnce.h"
#include "MessageTypeModel.h"

/// Sends the plug-in's requests and keeps what the server reported: the
/// message types by uri, the pending history request and the addresses that
/// wait for their other-password reply. GUI thread, but GetInstance.
class OstrelManager {
public:
    OstrelManager() = default;
    OstrelManager(const OstrelManager& other) = default;
    OstrelManager& operator=(const OstrelManager& other) = default;
    virtual ~OstrelManager() = default;

    /// The single manager, the same from every thread.
    static OstrelManager* GetInstance();

    // ---- message types -------------------------------------------------
    /// Asks for every message type (the argument is not used).
    void GetMsgType(const wxString& unused);
    void AddMsgType(const wxString& typeId, const wxString& label);
    void DeleteMsgType(const wxString& uri);
    /// Stores a type (empty group) under `uri`, replacing one stored there.
    void PersisteSaveMsgType(const wxString& uri, const wxString& msgId, const wxString& label);
    void PersisteDeleteMsgType(const wxString& uri);
    /// Lookups by exact uri; empty when not stored.
    wxString GetMsgTypeId(const wxString& uri) const;
    wxString GetMsgTypeLabel(const wxString& uri) const;
    /// The label of the first type whose id equals `id` ignoring case.
    wxString GetMsgTypeLabelById(const wxString& id) const;
    /// Every stored uri, by the leading number of its type id, smaller first.
    wxArrayString GetAllPersisteMsgType() const;

    // ---- system notices ------------------------------------------------
    /// Sends a notice read from `xml` (root `message` with domain "ostrel");
    /// 0 when handed to the IM core, -1 (nothing sent) for another document.
    int SendSysMessage(const wxString& xml);

    // ---- room history ----------------------------------------------------
    /// Asks the history account for one page of a room's conversation.
    void SendGetHistoryPage(const wxString& roomId, int page, const wxString& sender, const wxString& receiver,
                            const wxString& chatType, const wxString& startDate, const wxString& endDate);
    void SetHistoryActionOnce(HistoryActionOnce& action) { m_historyAction = action; }
    HistoryActionOnce GetHistoryActionOnce() const { return m_historyAction; }

    // ---- other-password hand-off ---------------------------------------------
    /// Asks for the user's password of the web application at `url` and keeps
    /// the url for the reply. An address that is not https is refused (logged,
    /// nothing sent): the password will be posted to it.
    void SendGetOtherPassword(const wxString& url);
    wxString GetUrlById(const wxString& id) const;
    void RemoveUrlById(const wxString& id);

private:
    static std::atomic<OstrelManager*> m_instance;
    static wxMutex m_mutex;

    // By value: copies of the manager never share a model.
    std::map<wxString, MessageTypeModel> m_msgTypes;
    HistoryActionOnce m_historyAction;
    std::map<wxString, wxString> m_launchUrls;
};
