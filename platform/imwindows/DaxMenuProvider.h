#pragma once
// Menus that the IM windows supply to the client.
class wxCommandEvent;
class wxMenu;

/// Supplies the choices of menus whose content belongs to the IM windows.
class DaxMenuProvider {
public:
    /// Menu ids of the stay-on-top choices.
    enum { ID_STAY_ALWAYS = 6201, ID_STAY_AUTOHIDE = 6202 };

    static DaxMenuProvider* GetInstance();

    /// Fills `menu` with the main window's placement choices.
    void HandleStayMenu(wxMenu* menu);
    /// Takes a status-menu command or a status change of a window; answers
    /// whether the command was one of the library's.
    bool DealWithMenu(wxCommandEvent& event);
    /// The number of commands taken so far.
    int GetDealtCount() const { return m_dealt; }

private:
    DaxMenuProvider() = default;
    int m_dealt = 0;
};
