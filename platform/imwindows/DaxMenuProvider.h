#pragma once
// Menus that the IM windows supply to the client.
class wxMenu;

/// Supplies the choices of menus whose content belongs to the IM windows.
class DaxMenuProvider {
public:
    /// Menu ids of the stay-on-top choices.
    enum { ID_STAY_ALWAYS = 6201, ID_STAY_AUTOHIDE = 6202 };

    static DaxMenuProvider* GetInstance();

    /// Fills `menu` with the main window's placement choices.
    void HandleStayMenu(wxMenu* menu);

private:
    DaxMenuProvider() = default;
};
