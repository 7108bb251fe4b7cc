// Shows each common dialog in turn and saves a picture of it, for a person
// to look at. Usage: dialog_shots OUT_FOLDER   (run on an X display)
#include <cstdio>
#include <memory>

#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "ChangePassDlg.h"
#include "DaxInputBoxDialog.h"
#include "DaxMainShortCut.h"
#include "DaxMessageBox.h"
#include "DaxMessageBoxFrame.h"
#include "DaxProgressDialog.h"
#include "DaxUserHeadSelect.h"
#include "FileOpenWarningDialog.h"
#include "IProgressUsers.h"
#include "QFileTipProvider.h"
#include "QTipDialog.h"
#include "dialog_support.h"

namespace {

/// Lets the windows map and paint.
void Settle(int ms = 700) {
    // Runs the event loop for at least the given time, sleeping 20 ms between turns. Passing true
    // makes a nested Yield return quietly instead of raising an assertion.
    wxStopWatch watch;
    while (watch.Time() < ms) {
        wxTheApp->Yield(true);
        wxMilliSleep(20);
    }
}

// True only if the PNG was written. A window without a native window yet, or a failed grab, gives
// false and no file.
bool Shoot(wxWindow* window, const wxString& folder, const wxString& name) {
    // The picture is cut out of the root window, so anything lying on top would be in it.
    window->Raise();
    Settle();
    // The window as X has it, with the skin's client-side caption and shadow.
    GdkWindow* native = gtk_widget_get_window(static_cast<GtkWidget*>(window->GetHandle()));
    if (!native) return false;
    GdkRectangle frame;
    gdk_window_get_frame_extents(native, &frame);
    wxRect area(frame.x, frame.y, frame.width, frame.height);
    // Cuts off what hangs over the screen's edge, because the grab can only cover the root window.
    // A frame at x = -20 and 300 wide, for instance, becomes x = 0 and 280 wide.
    area.Intersect(wxRect(0, 0, gdk_window_get_width(gdk_get_default_root_window()),
                          gdk_window_get_height(gdk_get_default_root_window())));
    GdkPixbuf* shot =
        gdk_pixbuf_get_from_window(gdk_get_default_root_window(), area.x, area.y, area.width, area.height);
    if (!shot) return false;
    const wxString path = folder + "/" + name + ".png";
    // Kept in a variable because the pointer passed to the save and to printf is valid only as
    // long as the buffer lives.
    const wxScopedCharBuffer file = path.utf8_str();
    const bool ok = gdk_pixbuf_save(shot, file.data(), "png", nullptr, nullptr);
    g_object_unref(shot);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", static_cast<const char*>(file));
    return ok;
}

class InputBox : public DaxInputBoxDialog {
public:
    InputBox() : DaxInputBoxDialog("Rename group", "New name:", "Friends", 20) {}
};

class Downloader : public IProgressUsers {
public:
    void UpdateOrgProgrss() override {}
    void Start(int max) {
        m_max = max;
        StartProgDownload(nullptr);
    }
    void Step(int value) { GoOnProgDownload(value); }
};

class ShotsApp : public wxApp {
public:
    bool OnInit() override {
        if (argc < 2) {
            std::fprintf(stderr, "usage: dialog_shots OUT_FOLDER\n");
            return false;
        }
        wxFileName folder = wxFileName::DirName(argv[1]);
        // Has to come before the skin is loaded, which changes the working directory to the
        // program's folder; a relative OUT_FOLDER would then point elsewhere.
        folder.MakeAbsolute();
        m_folder = folder.GetPath();
        wxFileName::Mkdir(m_folder, 0755, wxPATH_MKDIR_FULL);
        // The skin's pictures and the saved ones need their format handlers, so this precedes the
        // skin.
        wxInitAllImageHandlers();
        if (!dialogtest::LoadShippedSkin()) std::fprintf(stderr, "dialog_shots: no skin, plain looks\n");
        // Put off until the main loop runs: the dialogs need its events, and ExitMainLoop has no
        // loop to end during OnInit.
        CallAfter([this] {
            m_failures = RunAll();
            ExitMainLoop();
        });
        return true;
    }
    int OnExit() override { return m_failures; }
    // The base class runs the loop until RunAll is done, so the count is final here. Its own
    // result is dropped: the exit status is 0 if every picture was saved, otherwise 1.
    int OnRun() override {
        wxApp::OnRun();
        return m_failures == 0 ? 0 : 1;
    }

private:
    int RunAll() {
        int failures = 0;
        // Destroy only schedules the deletion, and the short settling lets it happen, so the
        // window is gone before the next one is shot or searched for by type.
        const auto shoot = [&](wxWindow* w, const char* name) {
            if (!Shoot(w, m_folder, name)) ++failures;
            w->Destroy();
            Settle(100);
        };

        DaxMessageBox("The file could not be sent: the contact is offline.", "Warning", DaxMB_OKCancel,
                      DaxMB_IconWarning);
        shoot(dialogtest::FindTopLevel<DaxMessageBoxFrame>(), "messagebox");

        auto* input = new InputBox;
        input->Show();
        shoot(input, "inputbox");

        auto* password = new ChangePassDlg(nullptr);
        password->Show();
        shoot(password, "changepassword");

        // Lives until RunAll returns, so it outlasts the progress dialog, which is destroyed
        // inside shoot.
        Downloader owner;
        owner.Start(100);
        // A step to 40 out of 100 pictures a download under way.
        owner.Step(40);
        shoot(owner.GetProgDialog(), "orgprogress");

        auto* frame = new wxFrame(nullptr, wxID_ANY, "Shortcuts", wxDefaultPosition, wxSize(200, 200));
        auto* pane = new DaxMainShortCut(frame, wxID_ANY, wxPoint(0, 0), wxSize(200, 200));
        const char* labels[] = {"Mail", "Calendar", "Files", "Phone book", "Meeting rooms"};
        for (int i = 0; i < 5; ++i) pane->CreateShortCut(labels[i], i, labels[i], wxNullBitmap);
        frame->Show();
        // Makes the pane lay out the shortcuts now that the frame is shown.
        pane->SendSizeEvent();
        shoot(frame, "shortcutpane");

        auto* head = new DaxUserHeadSelect(nullptr, wxID_ANY, "Select head picture");
        wxImage picture(320, 240);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                picture.SetRGB(x, y, static_cast<unsigned char>(x * 255 / 320), static_cast<unsigned char>(y), 180);
        head->Show();
        head->LoadImageW(picture);
        shoot(head, "avatarpicker");

        // Relies on the skin loading having made the program's folder the working directory.
        const wxString tips = wxGetCwd() + "/locale/en/tips.txt";
        // The dialog gets a pointer to this local, so it is destroyed and settled before the
        // function returns.
        QFileTipProvider provider(tips, 0);
        auto* tip = new QTipDialog(nullptr, &provider, true);
        tip->Show();
        Shoot(tip, m_folder, "tipoftheday") || ++failures;
        tip->Destroy();
        Settle(100);

        auto* warning = new FileOpenWarningDialog(nullptr, "quarterly-report.xlsm", "open file");
        warning->Show();
        shoot(warning, "fileopenwarning");
        return failures;
    }

    wxString m_folder;
    int m_failures = 0;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(ShotsApp);

int main(int argc, char** argv) {
    // The application class is registered without a main of its own, and wxEntry returns what
    // OnRun gave as the exit status.
    return wxEntry(argc, argv);
}
