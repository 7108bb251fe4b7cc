// Menus, drop-downs and drags that hold a quit: the toolkit's menus run a
// loop of their own until they close (wx waits in one for every PopupMenu),
// and a drag started by wx waits in one until it ends.
#include <vector>

#include <gtk/gtk.h>

#include "NestedLoops.h"

namespace talvix::shell {

namespace {

/// The drag in progress, held while it runs; none between drags.
GdkDragContext*& CurrentDrag() {
    static GdkDragContext* drag = nullptr;
    return drag;
}

void ForgetDrag() {
    if (CurrentDrag()) g_object_unref(CurrentDrag());
    CurrentDrag() = nullptr;
}

gboolean OnDragBegin(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count >= 2 && G_VALUE_HOLDS(&values[1], GDK_TYPE_DRAG_CONTEXT)) {
        ForgetDrag();
        CurrentDrag() = GDK_DRAG_CONTEXT(g_object_ref(g_value_get_object(&values[1])));
    }
    return TRUE;  // stay hooked
}

gboolean OnDragEnd(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count >= 2 && G_VALUE_HOLDS(&values[1], GDK_TYPE_DRAG_CONTEXT) &&
        g_value_get_object(&values[1]) == CurrentDrag())
        ForgetDrag();
    return TRUE;
}

/// The shown pop-up windows of the toolkit, each held by a reference.
std::vector<GtkWindow*> ShownPopups() {
    std::vector<GtkWindow*> popups;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        if (gtk_window_get_window_type(window) == GTK_WINDOW_POPUP && gtk_widget_get_visible(GTK_WIDGET(window))) {
            g_object_ref(window);
            popups.push_back(window);
        }
    }
    g_list_free(toplevels);
    return popups;
}

}  // namespace

void WatchDrags() {
    static bool watching = false;
    if (watching) return;
    watching = true;
    // The widget class defines the drag signals; it may not be set up yet.
    gpointer widgetClass = g_type_class_ref(GTK_TYPE_WIDGET);
    g_signal_add_emission_hook(g_signal_lookup("drag-begin", GTK_TYPE_WIDGET), 0, OnDragBegin, nullptr, nullptr);
    g_signal_add_emission_hook(g_signal_lookup("drag-end", GTK_TYPE_WIDGET), 0, OnDragEnd, nullptr, nullptr);
    g_type_class_unref(widgetClass);
}

bool EndPopups() {
    bool found = false;
    for (GtkWindow* popup : ShownPopups()) {
        // Still shown: cancelling a menu also closes the submenus open from it.
        if (gtk_widget_get_visible(GTK_WIDGET(popup))) {
            GtkWidget* child = gtk_bin_get_child(GTK_BIN(popup));
            GtkWidget* owner = gtk_window_get_attached_to(popup);
            if (child && GTK_IS_MENU(child)) {
                gtk_menu_shell_cancel(GTK_MENU_SHELL(child));
                found = true;
            } else if (owner && GTK_IS_COMBO_BOX(owner)) {
                gtk_combo_box_popdown(GTK_COMBO_BOX(owner));
                found = true;
            }
        }
        g_object_unref(popup);
    }
    if (GdkDragContext* drag = CurrentDrag()) {
        // Ends as a drop on no target would; its drag-end lets wx's wait return.
        gtk_drag_cancel(drag);
        found = true;
    }
    return found;
}

}  // namespace talvix::shell
