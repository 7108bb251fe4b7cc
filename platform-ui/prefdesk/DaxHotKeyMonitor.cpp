/*
 * Grabs key combinations on the X root window and turns their presses into DaxHotKeyEvent for the
 * attached window. LoadHotKey and SetHotKey take bindings as text, ParseAccel splits them, and
 * GrabOne asks the X server for the key and records it in m_grabs. A press then reaches
 * HotKeyFilter, which looks it up with FindGrab and calls Fire. The filter finds the monitor
 * through s_monitor, so the single instance from Get is the one that works.
 */
#include "DaxHotKeyMonitor.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/window.h>

#include "ChatConfig.h"
#include "CoreLog.h"
#include "DaxHotKeyEvent.h"

// What is needed to match a press and to undo the grab. The modifiers are kept without lock bits;
// UngrabOne adds the lock variants again.
struct DaxHotKeyMonitor::Grab {
    int keycode = 0;
    unsigned int modifiers = 0;
};

namespace {
DaxHotKeyMonitor* s_monitor = nullptr;
const char* const kSection = "HotKey";
// The same four modifiers ParseAccel can set. The filter masks the key state with them, which
// drops lock and mouse button bits; a modifier added to one place must be added to the other.
const unsigned int kRelevantMods = ControlMask | Mod1Mask | ShiftMask | Mod4Mask;

// Null when GDK runs on a backend other than X11, where the Xlib calls below cannot be used.
Display* XDisplay() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return nullptr;
    return GDK_DISPLAY_XDISPLAY(display);
}

// The modifier bit that Num Lock sets (usually Mod2).
unsigned int NumLockMask(Display* dpy) {
    unsigned int mask = 0;
    const KeyCode numLock = XKeysymToKeycode(dpy, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(dpy);
    if (!map) return Mod2Mask;
    for (int mod = 0; mod < 8; ++mod) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            // The map has eight rows of max_keypermod key codes, one row per modifier bit. With 4
            // codes a row, a match at index 16 is row 4, giving 1 << 4, which is Mod2Mask. Unused
            // slots hold 0, so a missing Num Lock key must not be compared.
            if (numLock && map->modifiermap[mod * map->max_keypermod + k] == numLock) mask = 1u << mod;
        }
    }
    XFreeModifiermap(map);
    return mask ? mask : Mod2Mask;
}

// The lock combinations each key is grabbed with.
std::vector<unsigned int> LockVariants(Display* dpy) {
    const unsigned int num = NumLockMask(dpy);
    // X matches the modifiers of a grab exactly, so a key grabbed without these variants would go
    // dead as soon as a lock is on.
    return {0u, static_cast<unsigned int>(LockMask), num, static_cast<unsigned int>(LockMask) | num};
}
}  // namespace

DaxHotKeyMonitor* DaxHotKeyMonitor::Get() {
    if (!s_monitor) s_monitor = new DaxHotKeyMonitor;
    return s_monitor;
}

// Does nothing harmful when no monitor exists. A later Get starts afresh, with no target and no
// grabs, so Attach and LoadHotKey are needed again.
void DaxHotKeyMonitor::Release() {
    delete s_monitor;
    s_monitor = nullptr;
}

DaxHotKeyMonitor::DaxHotKeyMonitor() = default;

// Sees the X events before GDK handles them. A press that matches a grab is removed and goes no
// further; everything else continues untouched. Zero can mean no match because the key numbers
// start at 1001.
static GdkFilterReturn HotKeyFilter(GdkXEvent* gdkXEvent, GdkEvent*, gpointer) {
    const XEvent* xev = static_cast<const XEvent*>(gdkXEvent);
    if (xev->type != KeyPress || !s_monitor) return GDK_FILTER_CONTINUE;
    const int number = s_monitor->FindGrab(xev->xkey.keycode, xev->xkey.state & kRelevantMods);
    if (number == 0) return GDK_FILTER_CONTINUE;
    s_monitor->Fire(number);
    return GDK_FILTER_REMOVE;
}

int DaxHotKeyMonitor::FindGrab(unsigned int keycode, unsigned int modifiers) const {
    for (const auto& entry : m_grabs) {
        if (static_cast<unsigned int>(entry.second->keycode) == keycode && entry.second->modifiers == modifiers)
            return entry.first;
    }
    return 0;
}

DaxHotKeyMonitor::~DaxHotKeyMonitor() {
    UngrabAll();
    if (m_filterInstalled) gdk_window_remove_filter(nullptr, HotKeyFilter, nullptr);
}

void DaxHotKeyMonitor::Attach(wxWindow* target) {
    m_target = target;
}

void DaxHotKeyMonitor::Detach(wxWindow* target) {
    // The comparison lets a closing window detach itself without cutting off another window that
    // was attached since.
    if (m_target == target) m_target = nullptr;
}

wxString DaxHotKeyMonitor::DefaultHotKey(int number) {
    switch (number) {
        case HOTKEY_SMS: return "Ctrl+Alt+S";
        case HOTKEY_SHOWMAIN: return "Ctrl+Alt+Z";
        case HOTKEY_SCREEN: return "Ctrl+Alt+A";
        case HOTKEY_EMAIL: return "Ctrl+Alt+E";
        default: return wxString();
    }
}

wxString DaxHotKeyMonitor::GetHotKey(int number) const {
    return GetConfig_(kSection, wxString::Format("%d", number), DefaultHotKey(number));
}

bool DaxHotKeyMonitor::IsGrabbed(int number) const {
    return m_grabs.count(number) != 0;
}

// Splits at the plus signs, gathers modifiers in any order and case, and takes the first other
// word as the key. "Ctrl+Alt+Z" gives ControlMask | Mod1Mask and the symbol of "z". The outputs
// are written only on success.
bool DaxHotKeyMonitor::ParseAccel(const wxString& accel, unsigned long* keysym, unsigned int* modifiers) {
    unsigned int mods = 0;
    wxString key;
    wxStringTokenizer parts(accel, "+");
    while (parts.HasMoreTokens()) {
        const wxString part = parts.GetNextToken().Strip(wxString::both);
        const wxString lower = part.Lower();
        if (!key.empty()) return false;  // the key must come last
        if (lower == "ctrl" || lower == "control") {
            mods |= ControlMask;
        } else if (lower == "alt") {
            mods |= Mod1Mask;
        } else if (lower == "shift") {
            mods |= ShiftMask;
        } else if (lower == "super" || lower == "win") {
            mods |= Mod4Mask;
        } else {
            key = part;
        }
    }
    if (key.empty()) return false;
    // Letters are named by their lower-case key symbol.
    const wxString name = key.length() == 1 ? key.Lower() : key;
    const KeySym sym = XStringToKeysym(name.utf8_str());
    if (sym == NoSymbol) return false;
    *keysym = sym;
    *modifiers = mods;
    return true;
}

bool DaxHotKeyMonitor::GrabOne(int number, const wxString& accel) {
    Display* dpy = XDisplay();
    if (!dpy) return false;
    unsigned long keysym = 0;
    unsigned int mods = 0;
    if (!ParseAccel(accel, &keysym, &mods)) return false;
    const KeyCode code = XKeysymToKeycode(dpy, keysym);
    // The symbol is valid but no key of the current keyboard layout produces it.
    if (!code) return false;
    // Installed with the first grab and kept until the destructor; adding it again for each key
    // would run it several times per event.
    if (!m_filterInstalled) {
        gdk_window_add_filter(nullptr, HotKeyFilter, nullptr);
        m_filterInstalled = true;
    }
    GdkDisplay* display = gdk_display_get_default();
    const Window root = DefaultRootWindow(dpy);
    // XGrabKey reports a taken key later, as an X error that would normally end the program. The
    // trap catches it, and XSync makes it arrive before the trap is popped.
    gdk_x11_display_error_trap_push(display);
    for (unsigned int lock : LockVariants(dpy)) XGrabKey(dpy, code, mods | lock, root, False, GrabModeAsync, GrabModeAsync);
    XSync(dpy, False);
    if (gdk_x11_display_error_trap_pop(display) != 0) {
        // Another program owns the key; leave none of our variants behind.
        gdk_x11_display_error_trap_push(display);
        for (unsigned int lock : LockVariants(dpy)) XUngrabKey(dpy, code, mods | lock, root);
        XSync(dpy, False);
        gdk_x11_display_error_trap_pop_ignored(display);
        // Only the log: a second client finds every key taken by the first, and a box per key would greet it.
        chatkernel::LogWarning("Hot key " + wxString(accel) + " is taken by another program.");
        return false;
    }
    auto grab = std::make_unique<Grab>();
    grab->keycode = code;
    grab->modifiers = mods;
    m_grabs[number] = std::move(grab);
    return true;
}

void DaxHotKeyMonitor::UngrabOne(int number) {
    const auto it = m_grabs.find(number);
    if (it == m_grabs.end()) return;
    // Without a display there is nothing to release on the server, but the record below is dropped
    // all the same.
    if (Display* dpy = XDisplay()) {
        GdkDisplay* display = gdk_display_get_default();
        gdk_x11_display_error_trap_push(display);
        for (unsigned int lock : LockVariants(dpy))
            XUngrabKey(dpy, it->second->keycode, it->second->modifiers | lock, DefaultRootWindow(dpy));
        XSync(dpy, False);
        gdk_x11_display_error_trap_pop_ignored(display);
    }
    m_grabs.erase(it);
}

// Ends because UngrabOne erases the entry it is given in every case, so the map shrinks on each
// pass.
void DaxHotKeyMonitor::UngrabAll() {
    while (!m_grabs.empty()) UngrabOne(m_grabs.begin()->first);
}

// Old grabs go first, so it can be called again after the bindings change. One failure does not
// stop the rest. The loop relies on the HOTKEY_ numbers being consecutive, from 1001 to 1004.
bool DaxHotKeyMonitor::LoadHotKey() {
    UngrabAll();
    if (!XDisplay()) return false;
    bool ok = true;
    for (int number = HOTKEY_SMS; number <= HOTKEY_EMAIL; ++number) {
        const wxString accel = GetHotKey(number);
        if (!accel.empty() && !GrabOne(number, accel)) ok = false;
    }
    return ok;
}

bool DaxHotKeyMonitor::SetHotKey(int number, const wxString& accel) {
    unsigned long keysym = 0;
    unsigned int mods = 0;
    // Checked before anything is released, so unreadable text leaves the old binding stored and
    // grabbed.
    if (!accel.empty() && !ParseAccel(accel, &keysym, &mods)) return false;
    UngrabOne(number);
    // Stored before the grab is tried, so a key that another program holds now remains the binding
    // and is tried again by the next LoadHotKey.
    SetConfig_(kSection, wxString::Format("%d", number), accel);
    return accel.empty() || GrabOne(number, accel);
}

void DaxHotKeyMonitor::Fire(int number) {
    if (!m_target) return;
    DaxHotKeyEvent event(wxEVT_HOTKEY_MSG, number);
    event.SetEventObject(m_target);
    // AddPendingEvent queues a clone, so the local event may go out of scope, and the handler runs
    // later from the event loop rather than inside the X filter.
    m_target->GetEventHandler()->AddPendingEvent(event);
}
