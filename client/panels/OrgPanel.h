#pragma once
// The organisation page: the organisation tree of each server, the server box and the online count.
#include <wx/panel.h>
#include <wx/timer.h>

class JabberEvent;
class OrtTreeList;
class wxComboBox;
class wxStaticText;

/// Shows the organisation tree of the signed-in server, and of branch
/// servers through a server box shown only when branches are known. On
/// sign-in it sends the organisation and feature requests in a fixed order
/// and tells the main window when the stored tree is usable.
class OrgPanel : public wxPanel {
public:
    OrgPanel(wxWindow* parent, int id, int tabId);
    ~OrgPanel() override;

    /// The tree now shown (null only during a replacement).
    OrtTreeList* GetOrgTree() const { return m_tree; }
    void Relayout();

    /// Asks for the online count now, as the 10-second timer does.
    void OnlineTimerTick();
    bool IsOnlineTimerRunning() const { return m_onlineTimer.IsRunning(); }
    wxComboBox* GetServerBox() const { return m_serverBox; }
    wxStaticText* GetOnlineLabel() const { return m_onlineLabel; }

    static const int kOnlineTimerId = 16;
    static const int kOnlineIntervalMs = 10000;

private:
    OrtTreeList* NewTree(const wxString& server, bool show);
    OrtTreeList* TreeOfItem(int item) const;

    void OnSize(wxSizeEvent& event);
    void OnLoginSuccess(JabberEvent& event);
    void OnConnectionLost(JabberEvent& event);
    void OnServersCome(JabberEvent& event);
    void OnServersModify(JabberEvent& event);
    void OnServerChange(JabberEvent& event);
    void OnServerSelected(wxCommandEvent& event);
    void OnLoginOffline(wxCommandEvent& event);
    void OnOrgRefresh(wxCommandEvent& event);
    void OnOnlineTimer(wxTimerEvent& event);
    void OnOnlineUserCount(JabberEvent& event);
    void OnMyPresence(JabberEvent& event);

    wxComboBox* m_serverBox = nullptr;
    OrtTreeList* m_tree = nullptr;
    wxStaticText* m_onlineLabel = nullptr;
    wxTimer m_onlineTimer;
    bool m_countPaused = false;  // the own presence went offline while signed in
    int m_tabId;
};
