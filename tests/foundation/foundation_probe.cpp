// A small GUI program the window tests start as a separate process: it keeps
// control values across its own runs and opens files in a prepared desktop.
#include <gtk/gtk.h>

#include <cstdio>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "DoOpenFile.h"
#include "wxCheckBoxUIHandler.h"
#include "wxComboBoxUIHandler.h"
#include "wxTextUIHandler.h"
#include "wxUIKeeper.h"

namespace {

/// Runs the event loop for about `ms` or until `done` holds.
template <typename Done>
void Pump(int ms, Done done) {
    // Counts the sleeps only, so slow event handling makes the real wait longer than `ms`. The
    // condition is tested before each round, and nothing runs if it already holds.
    for (int waited = 0; waited < ms && !done(); waited += 10) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        // Events queued inside wx are not GTK events, so the GTK loop above would leave them
        // waiting.
        wxTheApp->ProcessPendingEvents();
        wxMilliSleep(10);
    }
}

// Returns the last visible match in GTK's list, or null.
GtkWindow* FindToplevel(GType type) {
    GtkWindow* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (G_TYPE_CHECK_INSTANCE_TYPE(w->data, type) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            found = GTK_WINDOW(w->data);
    // Frees the list alone; the windows still belong to GTK.
    g_list_free(windows);
    return found;
}

/// Answers every message box it sees with OK and prints its caption and text.
class MessageBoxWatcher : public wxTimer {
public:
    // The timer also fires inside a message box's own modal loop, which lets it answer a box that
    // is blocking the caller.
    void Notify() override {
        GtkWindow* box = FindToplevel(GTK_TYPE_MESSAGE_DIALOG);
        // A box can stay up for more than one tick; remembering it prevents a second answer and a
        // second printed line.
        if (!box || box == m_last) return;
        m_last = box;
        gchar* text = nullptr;
        g_object_get(box, "text", &text, nullptr);
        std::printf("message:%s|%s\n", gtk_window_get_title(box), text ? text : "");
        // g_object_get hands out a copy of the string, which the caller frees.
        g_free(text);
        gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    }

private:
    GtkWindow* m_last = nullptr;
};

class ProbeApp : public wxApp {
public:
    bool OnInit() override { return true; }
    // Replaces wx's main loop: one command runs and its result becomes the exit code. An unknown
    // command or a wrong number of arguments leaves 2. argc counts the program name, so
    // keeper-save with its three values needs 5.
    int OnRun() override {
        const wxString command = argc > 1 ? argv[1] : wxString();
        int rc = 2;
        if (command == "keeper-save" && argc == 5)
            rc = KeeperSave(argv[2], argv[3], argv[4]);
        else if (command == "keeper-load")
            rc = KeeperLoad();
        else if (command == "open" && argc == 3)
            rc = Open(argv[2], false);
        else if (command == "choose" && argc == 3)
            rc = Open(argv[2], true);
        // Output to a pipe is buffered, so it is pushed out before the process ends.
        std::fflush(stdout);
        return rc;
    }

private:
    struct Controls {
        wxFrame* frame;
        wxTextCtrl* text;
        wxComboBox* combo;
        wxCheckBox* check;
    };

    // Saving and loading share these controls and the names "login", "server" and "remember", so a
    // later run finds the values an earlier one stored.
    static Controls MakeControls() {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "probe");
        const wxString items[] = {"alpha", "beta", "gamma"};
        Controls c{frame, new wxTextCtrl(frame, wxID_ANY), new wxComboBox(frame, wxID_ANY, "", wxDefaultPosition,
                                                                          wxDefaultSize, 3, items, wxCB_READONLY),
                   new wxCheckBox(frame, wxID_ANY, "remember")};
        frame->Show();
        wxUIKeeper* keeper = wxUIKeeper::GetInstance();
        keeper->Attach(new wxTextUIHandler(c.text, "login"));
        keeper->Attach(new wxComboBoxUIHandler(c.combo, "server"));
        keeper->Attach(new wxCheckBoxUIHandler(c.check, "remember"));
        return c;
    }

    static int KeeperSave(const wxString& text, const wxString& index, const wxString& check) {
        Controls c = MakeControls();
        long n = 0;
        index.ToLong(&n);
        c.text->SetValue(text);
        c.combo->SetSelection(static_cast<int>(n));
        c.check->SetValue(check == "1");
        wxUIKeeper* keeper = wxUIKeeper::GetInstance();
        // Detach does the saving, so it comes after the values are set and before the frame
        // destroys the controls.
        keeper->Detach(c.text);
        keeper->Detach(c.combo);
        keeper->Detach(c.check);
        c.frame->Destroy();
        return 0;
    }

    // Reads the controls straight after they are attached, so it prints what the keeper put back,
    // or their initial state if nothing was stored.
    static int KeeperLoad() {
        Controls c = MakeControls();
        const wxString value = c.text->GetValue();
        const wxScopedCharBuffer text = value.utf8_str();
        std::printf("text=%s\ncombo=%d\ncheck=%d\n", text.data(), c.combo->GetSelection(), c.check->GetValue() ? 1 : 0);
        c.frame->Destroy();  // without Detach: nothing is saved
        return 0;
    }

    /// Opens the file; with `expectChooser`, waits for the application chooser.
    static int Open(const wxString& path, bool expectChooser) {
        MessageBoxWatcher watcher;
        // Started before the file is opened, since a message box would hold up DoOpenFile until
        // someone answers it.
        watcher.Start(50);
        DoOpenFile(path, nullptr);
        const auto chooserUp = [] { return FindToplevel(GTK_TYPE_APP_CHOOSER_DIALOG) != nullptr; };
        // Waits up to three seconds for an expected chooser and stops as soon as it is up;
        // otherwise allows 100 ms for one to appear.
        Pump(expectChooser ? 3000 : 100, chooserUp);
        // Checked for both commands, so a chooser that comes up during a plain open is printed as
        // well.
        if (chooserUp()) std::printf("chooser\n");
        return 0;
    }
};

}  // namespace

// Supplies main, which creates the ProbeApp and calls OnInit and then OnRun.
wxIMPLEMENT_APP(ProbeApp);
