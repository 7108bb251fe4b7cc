#include "WindowPlacement.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

bool PlaceBeforeShowing(wxTopLevelWindow& window, const wxPoint& at) {
    GtkWidget* widget = window.GetHandle();
    if (widget == nullptr || !GTK_IS_WINDOW(widget)) return false;
    if (!gtk_widget_get_realized(widget) || gtk_widget_get_mapped(widget)) return false;
    // The X window itself, where the window manager finds it when it maps, and GTK's own record.
    gdk_window_move(gtk_widget_get_window(widget), at.x, at.y);
    gtk_window_move(GTK_WINDOW(widget), at.x, at.y);
    return true;
}
