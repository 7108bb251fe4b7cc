/*
 * Passes the hint to GTK; a window without a GTK window handle is left alone.
 */
#include "WindowUrgency.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

void SetWindowUrgency(wxTopLevelWindow& window, bool urgent) {
    GtkWidget* widget = window.GetHandle();
    if (widget == nullptr || !GTK_IS_WINDOW(widget)) return;
    gtk_window_set_urgency_hint(GTK_WINDOW(widget), urgent ? TRUE : FALSE);
}
