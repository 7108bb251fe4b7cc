/*
 * Turns three stop signals into calls of one stored function on the GLib main loop, outside the
 * signal handler itself. The constructor hands GLib a raw `this`, so the destructor removes the
 * kept sources before the object goes.
 */
#include "QuitSignals.h"

#include <csignal>

#include <glib-unix.h>
#include <glib.h>

#include <wx/window.h>

#include "AppExit.h"
#include "DAXCframe.h"
#include "DaxTaskBarManager.h"
#include "Journal.h"

namespace talvix::shell {

QuitSignals::QuitSignals(std::function<void()> quit) : m_quit(std::move(quit)) {
    for (int number : {SIGTERM, SIGHUP, SIGINT}) {
        const guint source = g_unix_signal_add(number, reinterpret_cast<GSourceFunc>(&QuitSignals::OnSignal), this);
        if (source != 0) m_sources.push_back(source);
    }
}

QuitSignals::~QuitSignals() {
    // The ids are still valid here because OnSignal keeps its source installed after each signal.
    for (unsigned int source : m_sources) g_source_remove(source);
}

int QuitSignals::OnSignal(void* self) {
    talvix::JournalNote("quit signal");
    static_cast<QuitSignals*>(self)->m_quit();
    return G_SOURCE_CONTINUE;  // a second signal finds the quit under way
}

void QuitSignals::QuitClient() {
    if (auto* frame = dynamic_cast<DAXCframe*>(DaxTaskBarManager::GetInstance()->GetMainFrame())) {
        frame->QuitApplication();
        return;
    }
    AppExit::Request();
}

}  // namespace talvix::shell
