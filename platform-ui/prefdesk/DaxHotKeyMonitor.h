#pragma once
// Global hot keys of the client: grabbed on the X root window.
#include <map>
#include <memory>

#include <wx/string.h>

class wxWindow;

/// Watches the client's global hot keys (numbers 1001 to 1004) and sends
/// DaxHotKeyEvent (wxEVT_HOTKEY_MSG) to the attached window. The bindings
/// live in the IM core's settings (section "HotKey"), with defaults.
///
/// Each key is grabbed with and without Caps Lock and Num Lock, so it works
/// whatever their state. Needs the X11 display backend; elsewhere no key is
/// grabbed and LoadHotKey answers false.
class DaxHotKeyMonitor {
public:
    enum { HOTKEY_SMS = 1001, HOTKEY_SHOWMAIN = 1002, HOTKEY_SCREEN = 1003, HOTKEY_EMAIL = 1004 };

    static DaxHotKeyMonitor* Get();
    /// Ungrabs everything and frees the monitor.
    static void Release();

    void Attach(wxWindow* target);
    /// Forgets `target` when it is the attached window.
    void Detach(wxWindow* target);
    wxWindow* GetTarget() const { return m_target; }

    /// Reads the bindings and grabs them; false when a key could not be grabbed.
    bool LoadHotKey();
    /// Binds `number` to `accel` ("Ctrl+Alt+Z"; empty: no key), stores it and
    /// grabs it at once; false for a text that names no key or a key taken
    /// by another program.
    bool SetHotKey(int number, const wxString& accel);
    /// The stored binding of `number`, or its default.
    wxString GetHotKey(int number) const;
    static wxString DefaultHotKey(int number);
    bool IsGrabbed(int number) const;

    /// Parses "Ctrl+Alt+Shift+Super+<key>" into an X key symbol and modifier mask.
    static bool ParseAccel(const wxString& accel, unsigned long* keysym, unsigned int* modifiers);

    /// The number grabbed with this key code and modifiers (locks removed), or 0.
    int FindGrab(unsigned int keycode, unsigned int modifiers) const;
    /// Delivers the key of `number` as if pressed (used by the key filter).
    void Fire(int number);

    ~DaxHotKeyMonitor();

private:
    struct Grab;

    DaxHotKeyMonitor();
    bool GrabOne(int number, const wxString& accel);
    void UngrabOne(int number);
    void UngrabAll();

    wxWindow* m_target = nullptr;
    std::map<int, std::unique_ptr<Grab>> m_grabs;
    bool m_filterInstalled = false;
};
