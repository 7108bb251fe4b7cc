#pragma once
// Tray tips for desktops without a tray host: a desktop notification.
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <wx/string.h>

typedef struct _GCancellable GCancellable;
typedef struct _GDBusConnection GDBusConnection;

namespace talvix::shell {

/// Asks the session's notification service (org.freedesktop.Notifications
/// on the D-Bus session bus) to show `summary` with `body`. The call does
/// not wait for the service; false when no session bus is set
/// (DBUS_SESSION_BUS_ADDRESS).
/// `summary` and `body` are a peer's text: each is cut to a few hundred
/// characters, and the body, which the service may read as markup, is sent
/// escaped (see NotificationBody).
bool SendDesktopNotification(const wxString& summary, const wxString& body);

/// The summary as sent: cut to 100 characters.
wxString NotificationSummary(const wxString& summary);
/// The body as sent: cut to 300 characters, then markup-escaped.
wxString NotificationBody(const wxString& body);

/// A button of a notification: `key` is what the service reports back,
/// `label` what the user reads ("default" is a click on the notification).
struct NotificationAction {
    wxString key;
    wxString label;
    std::function<void()> run;
};

/// What a notification with buttons stands for (a tray entry's key and kind).
struct NotificationSubject {
    wxString key;
    int kind = -1;
    bool operator==(const NotificationSubject& other) const { return key == other.key && kind == other.kind; }
};

/// Desktop notifications whose buttons reach back into the client. The
/// buttons are offered only where the service says it shows them
/// ("actions" among its capabilities); elsewhere the notification is plain.
/// Runs on the GUI thread's main loop; destroying it drops what still waits.
class DesktopNotifier {
public:
    using Subject = NotificationSubject;
    DesktopNotifier() = default;
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    /// Shows `summary` and `body` with `actions`; false when no session bus is set.
    bool Send(const wxString& summary, const wxString& body, std::vector<NotificationAction> actions,
              Subject subject = Subject());
    /// Closes the notifications with buttons of `subject` (shown or on their
    /// way): what they would answer is settled.
    void Withdraw(const Subject& subject);
    /// Notifications shown whose buttons still wait.
    size_t GetWaitingCount() const { return m_waiting.size(); }

private:
    struct Pending;
    struct Glue;  // the GIO callbacks
    struct Shown {
        Subject subject;
        std::vector<NotificationAction> actions;
    };
    bool Connect();
    void OnShown(unsigned id, Shown shown);
    void OnActionInvoked(unsigned id, const wxString& key);
    void Close(unsigned id);

    GDBusConnection* m_bus = nullptr;  // own reference
    GCancellable* m_cancel = nullptr;  // own reference; cancelled when this goes
    unsigned m_actionSignal = 0;
    unsigned m_closedSignal = 0;
    std::map<unsigned, Shown> m_waiting;  // by notification id
    std::vector<Pending*> m_inFlight;     // asked for, not yet answered with an id
};

}  // namespace talvix::shell
