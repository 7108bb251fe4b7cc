/*
 * Asks GDK's frame clock to flush held events whenever the pointer enters one of the bound
 * windows.
 */
#include "ScreenPointerMotion.h"

#include <gtk/gtk.h>

#include <wx/window.h>

namespace screencapture {

namespace {
void AskForHeldEvents(wxWindow& window) {
    // A window without its own drawing area in m_wxwindow is reached through m_widget.
    GtkWidget* area = window.m_wxwindow ? window.m_wxwindow : window.m_widget;
    GdkWindow* gdkWindow = area ? gtk_widget_get_window(area) : nullptr;
    GdkFrameClock* clock = gdkWindow ? gdk_window_get_frame_clock(gdkWindow) : nullptr;
    if (clock) gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_FLUSH_EVENTS);
}
}  // namespace

void DeliverMotionAfterCrossing(wxWindow& window) {
    wxWindow* self = &window;
    window.Bind(wxEVT_ENTER_WINDOW, [self](wxMouseEvent& event) {
        AskForHeldEvents(*self);
        event.Skip();
    });
    // Binds the children present now; one added later needs its own call.
    for (wxWindow* child : window.GetChildren()) DeliverMotionAfterCrossing(*child);
}

}  // namespace screencapture
