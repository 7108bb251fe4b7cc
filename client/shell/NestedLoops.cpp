#include "NestedLoops.h"

#include <vector>

#include <gtk/gtk.h>

#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>


namespace talvix::shell {

bool NestedLoopRunning() {
    // Handlers of the main loop run at dispatch depth 1; a box's loop, a
    // modal wait or a yield dispatches again from inside one. The toolkit's
    // message boxes run a loop wx does not know of, so the depth is asked
    // of GLib, not of wx.
    if (g_main_depth() > 1) return true;
    const wxEventLoopBase* active = wxEventLoopBase::GetActive();
    return active && !active->IsMain();
}

bool EndModalWindows() {
    bool found = false;
    for (wxWindow* window : wxTopLevelWindows) {
        // Not wxDynamicCast: it converts to wxDialog before it checks the type.
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog && dialog->IsModal()) {
            dialog->EndModal(wxID_CANCEL);
            found = true;
        }
    }
    // A message box runs gtk_dialog_run: a response ends it as its close box would.
    GList* toplevels = gtk_window_list_toplevels();
    std::vector<GtkWindow*> boxes;
    for (GList* item = toplevels; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        if (GTK_IS_DIALOG(window) && gtk_window_get_modal(window) && gtk_widget_get_visible(GTK_WIDGET(window))) {
            g_object_ref(window);
            boxes.push_back(window);
        }
    }
    g_list_free(toplevels);
    for (GtkWindow* box : boxes) {
        gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_DELETE_EVENT);
        g_object_unref(box);
    }
    return found || !boxes.empty();
}

QuitOutsideLoops::QuitOutsideLoops(std::function<void()> quit) : m_quit(std::move(quit)), m_retry(this) {
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Try(); }, m_retry.GetId());
}

QuitOutsideLoops::~QuitOutsideLoops() { m_retry.Stop(); }

void QuitOutsideLoops::Request() {
    if (m_requested) return;
    m_requested = true;
    Try();
}

void QuitOutsideLoops::Try() {
    if (m_done) return;
    if (!NestedLoopRunning()) {
        m_done = true;
        m_quit();
        return;
    }
    // Both, not the first found: a menu may be up over a box.
    const bool endedBoxes = EndModalWindows();
    const bool endedPopups = EndPopups();
    if (!endedBoxes && !endedPopups) {
        // A modal wait of the client's own (it ends on AppExit::Requested):
        // its loop is told once to end; telling a loop twice would end the
        // one below it too.
        wxEventLoopBase* active = wxEventLoopBase::GetActive();
        if (active && !active->IsMain() && active->IsRunning() && active != m_endedLoop) {
            m_endedLoop = active;
            active->ScheduleExit(0);
        }
    }
    m_retry.StartOnce(kRetryMs);
}

}  // namespace talvix::shell
