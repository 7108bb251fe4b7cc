#include "DoOpenFile.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <memory>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GRef = std::unique_ptr<T, GObjectUnref>;

struct GFreeText {
    void operator()(gchar* text) const { g_free(text); }
};

void ReportFailure() {
    wxMessageBox(_("Fail to open file"), _("Message:"), wxOK | wxCENTRE);
}

/// Starts `app` with the file as its one argument; false when it could not start.
bool Launch(GAppInfo* app, GFile* file) {
    GRef<GAppLaunchContext> context;
    if (GdkDisplay* display = gdk_display_get_default())
        context.reset(G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
    GList files = {file, nullptr, nullptr};
    GError* error = nullptr;
    const bool started = g_app_info_launch(app, &files, context.get(), &error);
    if (error) {
        wxLogDebug("cannot start %s: %s", g_app_info_get_name(app), error->message);
        g_error_free(error);
    }
    return started;
}

void OnChooserResponse(GtkDialog* dialog, gint response, gpointer data) {
    GRef<GFile> file(static_cast<GFile*>(data));
    if (response == GTK_RESPONSE_OK) {
        GRef<GAppInfo> app(gtk_app_chooser_get_app_info(GTK_APP_CHOOSER(dialog)));
        gtk_widget_destroy(GTK_WIDGET(dialog));
        if (app && !Launch(app.get(), file.get())) ReportFailure();
        return;
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

/// Shows the desktop's application chooser for the file; it starts the
/// chosen application itself, so the call returns at once.
void ShowChooser(GFile* file, wxWindow* parent) {
    GtkWindow* owner = nullptr;
    if (wxWindow* top = parent ? wxGetTopLevelParent(parent) : nullptr) owner = GTK_WINDOW(top->GetHandle());
    GtkWidget* dialog = gtk_app_chooser_dialog_new(owner, GTK_DIALOG_DESTROY_WITH_PARENT, file);
    g_signal_connect(dialog, "response", G_CALLBACK(OnChooserResponse), g_object_ref(file));
    gtk_widget_show(dialog);
}

}  // namespace

void DoOpenFile(const wxString& path, wxWindow* parent) {
    wxLogNull quiet;
    // A relative name is made absolute, so a leading dash never reads as an option.
    const wxCharBuffer localPath = path.fn_str();
    GRef<GFile> file(g_file_new_for_path(localPath.data()));
    std::unique_ptr<gchar, GFreeText> name(g_file_get_basename(file.get()));

    // The type follows the file's name, as the shell's association by extension does.
    std::unique_ptr<gchar, GFreeText> type(g_content_type_guess(name.get(), nullptr, 0, nullptr));
    GRef<GAppInfo> app(type ? g_app_info_get_default_for_type(type.get(), FALSE) : nullptr);
    if (!app) {
        ShowChooser(file.get(), parent);
        return;
    }
    if (!Launch(app.get(), file.get())) ReportFailure();
}
