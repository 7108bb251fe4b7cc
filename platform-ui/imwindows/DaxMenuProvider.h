#pragma once
// Menus that the IM windows supply to the client.
class wxCommandEvent;
class wxMenu;

/// Supplies the choices of menus whose content belongs to the IM windows.
class DaxMenuProvider {
public:
    /// Menu ids of the stay-on-top choices.
    enum { ID_STAY_ALWAYS = 6201, ID_STAY_AUTOHIDE = 6202 };
    /// Menu ids of the status choices; the automatic-reply texts follow with
    /// ReplyMessageManager's ids.
    enum { ID_STATUS_ONLINE = 1005, ID_STATUS_AWAY = 1008, ID_STATUS_OFFLINE = 1009 };

    static DaxMenuProvider* GetInstance();

    /// Fills `menu` with the main window's placement choices.
    void HandleStayMenu(wxMenu* menu);
    /// Fills `menu` with the status choices: online, away, away with each
    /// automatic-reply text, offline. The choice in force is checked: for a
    /// signed-in window (`signedIn`) the own presence and automatic reply,
    /// else `presence` (0 online, 1 away, 2 offline).
    void HandleStatusMenu(wxMenu* menu, bool signedIn, int presence);
    /// Takes a status-menu command: sets the own presence (and the automatic
    /// reply) and answers true; any other command is only counted.
    bool DealWithMenu(wxCommandEvent& event);
    /// The number of commands handed over so far, taken or not.
    int GetDealtCount() const { return m_dealt; }

private:
    DaxMenuProvider() = default;
    int m_dealt = 0;
};
