// The screen capture on a real display: the dialog over a window of known
// pixels, driven by xdotool; the clipboard read back by xclip.
#include <sys/stat.h>

#include <wx/clipbrd.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/time.h>

#include "DaxFileDialog.h"
#include "ScreenColourPanel.h"
#include "ScreenDlg.h"
#include "ScreenTipPanel.h"
#include "ScreenToolbarPanel.h"
#include "capture_fixture.h"
#include "wait_limits.h"

using namespace capturetest;

namespace {

// Flattens the lists in the order given. Drag yields a list of steps while Key, ClickAt and Act
// yield one each, so single steps are wrapped in braces to stand beside a drag in the same script.
std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

/// The pixel at (x, y) as "r,g,b", for failure messages.
std::string PixelAt(const wxImage& image, int x, int y) {
    return std::to_string(image.GetRed(x, y)) + "," + std::to_string(image.GetGreen(x, y)) + "," +
           std::to_string(image.GetBlue(x, y));
}

// An exact match on all three channels, for places where no smoothing is expected. Smoothed glyphs
// and blended corners go through CountNear instead.
bool IsColour(const wxImage& image, int x, int y, const wxColour& colour) {
    return image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
           image.GetBlue(x, y) == colour.Blue();
}

/// Pixels of `area` in `image` close to `colour` (glyphs are smoothed).
int CountNear(const wxImage& image, const wxRect& area, const wxColour& colour) {
    // A pixel counts when each channel differs by less than 60: for blue (0,0,255), (59,59,196)
    // counts and (60,0,255) does not.
    int count = 0;
    // The area is cut off at the image's right and bottom edges, but not at the left and top, so
    // its corner must not be negative.
    for (int y = area.y; y < area.GetBottom() + 1 && y < image.GetHeight(); ++y)
        for (int x = area.x; x < area.GetRight() + 1 && x < image.GetWidth(); ++x)
            if (std::abs(image.GetRed(x, y) - colour.Red()) < 60 && std::abs(image.GetGreen(x, y) - colour.Green()) < 60 &&
                std::abs(image.GetBlue(x, y) - colour.Blue()) < 60)
                ++count;
    return count;
}

TEST_F(CaptureWindows, DraggedSelectionLandsOnTheClipboardPixelForPixel) {
    ScreenDlg dialog(nullptr);
    auto* d = &dialog;
    // Both ends of the drag belong to the selection: 451 - 200 + 1 = 252 wide and 330 - 150 + 1 =
    // 181 high.
    const wxRect expected(200, 150, 252, 181);
    CaptureDriver driver(dialog, Join({Drag(dialog, {200, 150}, {451, 330}, [d] { return d->IsSelected(); }),
                                       {Key("Return")}}));
    EXPECT_EQ(wxID_OK, driver.Run()) << driver.Failure();
    EXPECT_TRUE(dialog.HasFlag(wxSTAY_ON_TOP));
    EXPECT_EQ(expected, dialog.GetSelectRect());
    EXPECT_EQ("Rect size:(252,181)", dialog.GetTipPanel()->GetSizeText());
    EXPECT_EQ("Vertex:(200,150)", dialog.GetTipPanel()->GetVertexText());
    // The picture must hold the window's pattern as it lies at the selection's place on the
    // screen, so a shift of one pixel would fail as well as a wrong size.
    ExpectPattern(ClipboardPicture(), expected);
}

TEST_F(CaptureWindows, ShapesNotesColourAndUndoAreDrawnIntoThePicture) {
    ScreenDlg dialog(nullptr);
    auto* d = &dialog;
    // The rectangle that the drag from (100,100) to (699,499) leaves, with both end points
    // included.
    const wxRect selection(100, 100, 600, 400);
    const wxColour blue(0, 0, 255);
    // Filled by the "note height" step while the note is being typed and read after the run, to
    // find the note's second line in the picture.
    int lineHeight = 0;
    // These helpers return conditions and positions to be evaluated later. The whole script is
    // built before the driver runs, when there is no selection and no shape yet, so a value
    // computed here would be out of date. They copy their arguments, as the inner lambdas outlive
    // the calls that make them.
    auto shapes = [d](size_t n) { return [d, n] { return d->GetShapes().size() == n; }; };
    auto tool = [d](int kind) { return [d, kind] { return d->GetCurrentShape().kind == kind; }; };
    auto button = [d](int id) { return [d, id] { return ToolButton(*d, id); }; };
    // The shape count paces the script: rectangle 1, first arrow 2, second arrow 3, back to 2 by
    // ctrl+z, and 3 again once the note is finished. Return adds a line while the note is open, so
    // the text tool is switched off first; after that the last Return ends the capture.
    CaptureDriver driver(
        dialog,
        Join({Drag(dialog, {100, 100}, {699, 499}, [d] { return d->IsSelected(); }),
              {ClickAt("rectangle tool", button(1001), tool(Shape::kRectangle)),
               ClickAt("blue swatch", [d] { return Swatch(*d, 13); },
                       [d, blue] { return d->GetCurrentColour() == blue; })},
              Drag(dialog, {150, 150}, {250, 220}, shapes(1)),
              {ClickAt("arrow tool", button(1004), tool(Shape::kArrow))},
              Drag(dialog, {400, 300}, {300, 300}, shapes(2)),
              Drag(dialog, {500, 450}, {600, 450}, shapes(3)),
              {Key("ctrl+z", shapes(2)), ClickAt("text tool", button(1003), tool(Shape::kText)),
               ClickAt("note place", [] { return wxPoint(150, 350); }, [d] { return d->GetTextBox()->IsShown(); }),
               Type("ab", [d] { return d->GetTextBox()->GetValue() == "ab"; }),
               Key("Return", [d] { return d->GetTextBox()->GetValue() == "ab\n"; }),
               Type("cd", [d] { return d->GetTextBox()->GetValue() == "ab\ncd"; }),
               Act("note height", [&] { lineHeight = d->GetTextBox()->GetTextExtent("Ij").y; }),
               ClickAt("text tool off", button(1003), shapes(3)), Key("Return")}}));
    EXPECT_EQ(wxID_OK, driver.Run()) << driver.Failure();
    const wxImage picture = ClipboardPicture();
    ASSERT_TRUE(picture.IsOk());
    // Stops the test here on a wrong size, since the pixel reads below would otherwise fall
    // outside the picture.
    ASSERT_EQ(selection.GetSize(), picture.GetSize());
    // The checks are written in screen coordinates and shifted by the selection's corner: screen
    // (150,150) is picture (50,50).
    const wxPoint o = selection.GetTopLeft();
    // The rectangle (150,150)-(250,220): its edges in blue (cairo may blend
    // its first corner a little); inside it the screen shows.
    EXPECT_EQ(1, CountNear(picture, wxRect(150 - o.x, 150 - o.y, 1, 1), blue)) << PixelAt(picture, 150 - o.x, 150 - o.y);
    // The middle of the left, top, right and bottom edge in turn, away from the corners, so the
    // colour must match exactly.
    for (const wxPoint& edge : {wxPoint(150, 185), wxPoint(200, 150), wxPoint(250, 185), wxPoint(200, 220)})
        EXPECT_TRUE(IsColour(picture, edge.x - o.x, edge.y - o.y, blue))
            << edge.x << "," << edge.y << " is " << PixelAt(picture, edge.x - o.x, edge.y - o.y) << "; beside it "
            << PixelAt(picture, edge.x - o.x + 1, edge.y - o.y + 1);
    EXPECT_TRUE(IsColour(picture, 200 - o.x, 185 - o.y, Pattern(200, 185)));
    // The arrow drawn right to left: shaft at y 300, head strokes at the left end only.
    EXPECT_TRUE(IsColour(picture, 350 - o.x, 300 - o.y, blue));
    // Counts blue in one column, in rows 294 to 298 and 302 to 306. Rows 299 to 301 are left out
    // so that the shaft at y 300 does not count as part of the head.
    auto headAt = [&](int x) {
        return CountNear(picture, wxRect(x - o.x, 294 - o.y, 1, 5), blue) + CountNear(picture, wxRect(x - o.x, 302 - o.y, 1, 5), blue);
    };
    // The arrow runs from x 400 to its tip at x 300. Column 305 lies just behind the tip and must
    // cut the head's strokes; column 395 lies as far from the tail and must show none.
    EXPECT_GE(headAt(305), 2);
    EXPECT_EQ(0, headAt(395));
    // The undone arrow is gone.
    EXPECT_TRUE(IsColour(picture, 550 - o.x, 450 - o.y, Pattern(550, 450)));
    // The note's two lines, glyphs in blue.
    ASSERT_GT(lineHeight, 0);
    // Each line of the note is searched in a band 60 pixels wide and one line high, the second
    // band starting where the first ends. Five near-blue pixels are enough to show that glyphs
    // were drawn there, whatever the font.
    EXPECT_GE(CountNear(picture, wxRect(150 - o.x, 350 - o.y, 60, lineHeight), blue), 5);
    EXPECT_GE(CountNear(picture, wxRect(150 - o.x, 350 + lineHeight - o.y, 60, lineHeight), blue), 5);
}

TEST_F(CaptureWindows, SelectionEdgeCasesMagnifierToolBarAndMenus) {
    ScreenDlg dialog(nullptr);
    auto* d = &dialog;
    const int width = wxGetDisplaySize().x, height = wxGetDisplaySize().y;
    // Some presses and releases must change nothing in the dialog, so there is no state to wait
    // for. Counting the events shows that they arrived. Skip passes each one on to the dialog's
    // own handlers, without which the selection would not react at all.
    int downs = 0, ups = 0;
    dialog.Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& e) { ++downs; e.Skip(); });
    dialog.Bind(wxEVT_LEFT_UP, [&](wxMouseEvent& e) { ++ups; e.Skip(); });
    // The rectangle may already match while the button is still held, so the condition also waits
    // for the drag to be over.
    auto rectIs = [d](wxRect r) { return [d, r] { return !d->IsDragging() && d->GetSelectRect() == r; }; };
    // Turns the menu for a part of the frame into one comparable string, with "-" for a separator,
    // without popping it up. The menu is freed on return.
    auto menuOf = [d](screencapture::frame_border border) {
        wxArrayString labels;
        const std::unique_ptr<wxMenu> menu = d->BuildContextMenu(border);
        for (wxMenuItem* item : menu->GetMenuItems())
            labels.Add(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
        return wxJoin(labels, '|');
    };
    // Waits until the tool bar is shown where ToolbarPosition puts it for the given selection. The
    // sizes are read when the condition runs, not when the script is built.
    auto toolbarAt = [d](wxRect selection) {
        return [d, selection] {
            ScreenToolbarPanel* bar = d->GetToolbar();
            return bar->IsShown() &&
                   bar->GetPosition() == screencapture::ToolbarPosition(selection, bar->GetSize(),
                                                                         bar->GetColourPanel()->GetSize(),
                                                                         d->GetClientSize().y);
        };
    };
    // Sends the command straight to the dialog rather than through a popped-up menu. The steps
    // using it then wait until nothing is selected.
    auto clear = [d] {
        wxCommandEvent cancel(wxEVT_MENU, 533);
        d->ProcessWindowEvent(cancel);
    };
    // The expected rectangles follow from the pointer's path. The move goes right by width - 155
    // and down by 200; the left side would land at width - 155, so it is held at width - 301 to
    // keep all 301 columns on the screen. Then the right edge, at width - 1, is dragged to width -
    // 380, past the left one at width - 301: the new rectangle covers both columns, 380 - 301 + 1
    // = 80 wide.
    CaptureDriver driver(
        dialog,
        Join({{Act("menu before any selection", [&] { EXPECT_EQ("Quit", menuOf(screencapture::kOutside)); }),
               // A single click selects from the screen's corner to the click.
               Move(300, 200, dialog), Down([&] { return downs == 1; }),
               Up(rectIs(wxRect(0, 0, 301, 201))),
               Act("menus with a selection",
                   [&] {
                       EXPECT_EQ("Save As|Copy to Clipboard|Cancel|-|Quit", menuOf(screencapture::kInside));
                       EXPECT_EQ("Cancel|-|Quit", menuOf(screencapture::kOutside));
                   }),
               // A press outside the selection does nothing.
               Move(500, 400, dialog), Down([&] { return downs == 2; }), Up([&] { return ups == 2; }),
               Act("nothing changed", [&] {
                   // The press at (500,400) lies outside the 301 by 201 selection, so it must
                   // neither start a drag nor replace the rectangle.
                   EXPECT_EQ(wxRect(0, 0, 301, 201), d->GetSelectRect());
                   EXPECT_FALSE(d->IsDragging());
               }),
               // A move beyond the right edge keeps the whole rectangle on the screen.
               Move(150, 100, dialog), Down([d] { return d->IsDragging(); }), Move(width - 5, 300, dialog),
               Up(rectIs(wxRect(width - 301, 200, 301, 201))), Act("tool bar below", nullptr, toolbarAt(wxRect(width - 301, 200, 301, 201))),
               // The right edge dragged across the left one turns the rectangle over.
               Move(width - 1, 300, dialog), Down([d] { return d->IsDragging(); }), Move(width - 380, 300, dialog),
               Up(rectIs(wxRect(width - 380, 200, 80, 201))),
               // The magnifier is black where its area leaves the screen.
               Move(0, 0, dialog),
               Act("magnifier at the corner",
                   [&] {
                       // With the pointer at (0,0), the upper left of the glass stands for places
                       // beyond the screen and must be black, while its point (100,100) shows the
                       // screen's pixel (5,5).
                       const wxImage glass = d->GetTipPanel()->GetMagnifierBitmap().ConvertToImage();
                       EXPECT_TRUE(IsColour(glass, 20, 20, *wxBLACK));
                       EXPECT_TRUE(IsColour(glass, 100, 100, Pattern(5, 5)));
                       // The colour text must describe the pixel right under the pointer.
                       EXPECT_EQ(screencapture::HtmlColourText("HTML(#FFFFFF)", Pattern(0, 0)), d->GetTipPanel()->GetHtmlText());
                   }),
               // Near the bottom the tool bar goes above the selection, and with no room either way inside it.
               Act("cancel the selection", clear, [d] { return !d->IsSelected(); })},
              Drag(dialog, {100, height - 120}, {400, height - 20}, rectIs(wxRect(100, height - 120, 301, 101))),
              {Act("tool bar above", nullptr, toolbarAt(wxRect(100, height - 120, 301, 101))),
               Act("cancel again", clear, [d] { return !d->IsSelected(); })},
              Drag(dialog, {10, 10}, {600, height - 5}, rectIs(wxRect(10, 10, 591, height - 14))),
              {Act("tool bar inside", nullptr, toolbarAt(wxRect(10, 10, 591, height - 14))), Key("Escape")}}));
    // The script ends with Escape while a selection exists, so the capture must report a cancel.
    EXPECT_EQ(wxID_CANCEL, driver.Run()) << driver.Failure();
    // The last selection starts at y 10 and leaves no room above or below, so the bar sits inside
    // it, 2 pixels under its top edge. This literal value checks the placement independently of
    // ToolbarPosition, which the steps above rely on.
    EXPECT_EQ(12, dialog.GetToolbar()->GetPosition().y);
}

TEST_F(CaptureWindows, EnterInANoteGrowsItAndEscCancelsWhileTyping) {
    ScreenDlg dialog(nullptr);
    auto* d = &dialog;
    // The same Return key that ends a capture must go to the note while one is open, and Escape
    // must end the whole capture rather than just the note.
    CaptureDriver driver(
        dialog,
        Join({Drag(dialog, {100, 100}, {500, 400}, [d] { return d->IsSelected(); }),
              {ClickAt("text tool", [d] { return ToolButton(*d, 1003); },
                       [d] { return d->GetCurrentShape().kind == Shape::kText; }),
               ClickAt("note place", [] { return wxPoint(200, 200); }, [d] { return d->GetTextBox()->IsShown(); }),
               Type("x", [d] { return d->GetTextBox()->GetValue() == "x"; }),
               Key("Return", [d] { return d->GetTextBox()->GetValue() == "x\n"; }),
               Act("still open", [d] {
                   // After "x" and a line break the note's box must be higher than one line of
                   // text, even though the second line is still empty.
                   EXPECT_TRUE(d->IsModal());
                   EXPECT_GT(d->GetCurrentShape().end.y - d->GetCurrentShape().start.y,
                             d->GetTextBox()->GetTextExtent("Ij").y);
               }),
               Key("Escape")}}));
    EXPECT_EQ(wxID_CANCEL, driver.Run()) << driver.Failure();
}

TEST_F(CaptureWindows, DoubleClickOutsideCancelsAndLeavesTheClipboard) {
    ASSERT_TRUE(wxTheClipboard->Open());
    // The clipboard takes ownership of the data object, so it is not deleted here. The clipboard
    // is closed again before the capture starts.
    wxTheClipboard->SetData(new wxTextDataObject("before the capture"));
    wxTheClipboard->Close();
    ScreenDlg dialog(nullptr);
    auto* d = &dialog;
    // The pointer goes to (600,600), outside the selection that ends at (300,300). The double
    // click is written as a raw step, two clicks 40 ms apart, with no condition to wait for,
    // because it is expected to end the dialog.
    CaptureDriver driver(dialog, Join({Drag(dialog, {100, 100}, {300, 300}, [d] { return d->IsSelected(); }),
                                       {Move(600, 600, dialog),
                                        {"double click", [] { return std::vector<std::string>{"click", "--repeat", "2", "--delay", "40", "1"}; },
                                         nullptr, nullptr}}}));
    EXPECT_EQ(wxID_CANCEL, driver.Run()) << driver.Failure();
    // The text put there before must survive, which shows that a cancelled capture does not write
    // to the clipboard.
    EXPECT_EQ("before the capture", ClipboardText());
}

TEST_F(CaptureWindows, AReleaseOutsideTheDialogCutsOnlyTheSnapshot) {
    ScreenDlg dialog(nullptr);
    auto* d = &dialog;
    const wxSize screen = wxGetDisplaySize();
    // A real pointer cannot leave the screen, so positions beyond it are handed to the dialog as
    // made-up events. The left button is marked as held for the motion and as up for the release,
    // as in a real drag.
    auto synthetic = [d](wxEventType type, const wxPoint& at) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.m_leftDown = type != wxEVT_LEFT_UP;
        event.SetEventObject(d);
        d->ProcessWindowEvent(event);
    };
    const wxPoint outside(screen.x + 150, screen.y + 90);
    // The drag starts with a real press and ends with the made-up release. The real button is
    // still down at that point, so Up lets it go before Return is sent, and it has no condition
    // because the selection is already finished.
    CaptureDriver driver(dialog, {Move(screen.x - 60, screen.y - 40, dialog), Down([d] { return d->IsDragging(); }),
                                  Act("drag beyond the screen",
                                      [&] {
                                          synthetic(wxEVT_MOTION, outside);
                                          synthetic(wxEVT_LEFT_UP, outside);
                                      },
                                      [d] { return d->IsSelected(); }),
                                  Up(nullptr), Key("Return")});
    EXPECT_EQ(wxID_OK, driver.Run()) << driver.Failure();
    // The selection starts 60 columns and 40 rows before the screen's end. What lies beyond has no
    // pixels, so the picture is just 60 by 40.
    ExpectPattern(ClipboardPicture(), wxRect(screen.x - 60, screen.y - 40, 60, 40));
}

// ---- Save As ------------------------------------------------------------------------------

/// Answers the capture's message boxes with OK (recording them) and its file
/// dialog, once it shows, with `path`.
///
/// GTK's chooser loads a folder asynchronously and has no path before it has
/// shown: a hook's answer given before it shows leaves it without one, and an
/// answer given as soon as it shows may find the folder or name not yet
/// taken. So a timer inside the chooser's loop answers only once the chooser
/// itself reports the remembered folder and the full path.
class SaveAnswers : public wxModalDialogHook, public wxTimer {
public:
    // Registering makes the hook see modal dialogs opened from now on, so this object has to exist
    // before the capture runs.
    explicit SaveAnswers(wxString path) : m_path(std::move(path)) { Register(); }
    ~SaveAnswers() override {
        wxTimer::Stop();
        Unregister();
    }
    // Returning wxID_NONE lets a dialog show as usual, which the capture itself needs too. Any
    // other value becomes the dialog's result without it being shown, which is how message boxes
    // get their OK.
    int Enter(wxDialog* dialog) override {
        if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
            if (files != m_files) ++fileDialogs;  // the file dialog and its base both tell the hook
            saveStyle = files->HasFlag(wxFD_SAVE);
            wildcard = files->GetWildcard();
            m_files = files;
            // Bounds the wait for the chooser, so a folder or name that is never taken ends in a
            // failure message instead of a hang.
            m_deadline = wxGetLocalTimeMillis().GetValue() + talvix::test::kSlowWaitMs;
            wxTimer::Start(20);
            return wxID_NONE;
        }
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            messages.Add(box->GetMessage());
            return wxID_OK;
        }
        return wxID_NONE;
    }
    // Forgets the file dialog as it closes, so that a later tick cannot touch it. Other dialogs,
    // and a second call for the same one, do not match and are ignored.
    void Exit(wxDialog* dialog) override {
        if (dialog == m_files) {
            m_files = nullptr;
            wxTimer::Stop();
        }
    }
    void Notify() override {
        if (!m_files) return;
        const wxFileName wanted(m_path);
        // Works over several ticks: first the folder must be the expected one, then the name is
        // set if it differs, and the dialog is accepted once the full path reads back. Until then
        // each tick just returns and the next one looks again.
        if (m_files->GetDirectory() == wanted.GetPath()) {
            if (m_files->GetFilename() != wanted.GetFullName()) m_files->SetFilename(wanted.GetFullName());
            if (m_files->GetPath() == m_path) {
                wxTimer::Stop();
                m_files->EndModal(wxID_OK);
                return;
            }
        }
        if (wxGetLocalTimeMillis().GetValue() < m_deadline) return;
        // Time is up: notes what the chooser showed, for the test to report, and cancels it so
        // that the capture's loop can go on.
        failure = "the file dialog showed \"" + std::string(m_files->GetPath().utf8_str()) + "\" in \"" +
                  std::string(m_files->GetDirectory().utf8_str()) + "\"";
        wxTimer::Stop();
        m_files->EndModal(wxID_CANCEL);
    }

    int fileDialogs = 0;
    bool saveStyle = false;
    wxString wildcard;
    wxArrayString messages;
    std::string failure;

private:
    wxString m_path;
    wxFileDialog* m_files = nullptr;
    long long m_deadline = 0;
};

/// An image type that never writes.
class RefusingHandler : public wxImageHandler {
public:
    // wxImage does not add a handler whose type is already registered, so this one takes the value
    // just below wxBITMAP_TYPE_ANY. Its extension is what makes a file named "old.refuse" select
    // it.
    RefusingHandler() {
        SetName("refusing");
        SetExtension("refuse");
        SetType(static_cast<wxBitmapType>(wxBITMAP_TYPE_ANY - 1));
        SetMimeType("image/x-refuse");
    }
    // Fails without writing a byte, standing in for a save that goes wrong after the image type
    // was accepted.
    bool SaveFile(wxImage*, wxOutputStream&, bool) override { return false; }
    bool LoadFile(wxImage*, wxInputStream&, bool, int) override { return false; }

protected:
    bool DoCanRead(wxInputStream&) override { return false; }
};

// Gives each test a new, empty folder, remembered as the place for saved pictures, and helpers to
// run a capture and to list what it left there. The folder and its contents are removed
// afterwards.
class CaptureSaveAs : public CaptureWindows {
protected:
    void SetUp() override {
        CaptureWindows::SetUp();
        m_folder = wxFileName::CreateTempFileName("capture-save");
        // CreateTempFileName creates a file to reserve the name. It has to go before a folder of
        // that name can be made.
        wxRemoveFile(m_folder);
        ASSERT_TRUE(wxFileName::Mkdir(m_folder, 0700));
        // The chooser should open in this folder. SaveAnswers gives no answer until it does.
        ASSERT_TRUE(DaxFileDialog::SetDefaultPath("SAVE_BITMAP", m_folder));
    }
    void TearDown() override {
        wxFileName::Rmdir(m_folder, wxPATH_RMDIR_RECURSIVE);
        CaptureWindows::TearDown();
    }
    /// Selects (50,60)-(149,139), then runs `more`.
    int Capture(ScreenDlg& dialog, std::vector<Step> more) {
        auto* d = &dialog;
        // The selection is 100 by 80 pixels, both end points included. The steps in `more` must
        // end the capture themselves, as nothing is added after them.
        std::vector<Step> steps = Drag(dialog, {50, 60}, {149, 139}, [d] { return d->IsSelected(); });
        steps.insert(steps.end(), more.begin(), more.end());
        CaptureDriver driver(dialog, std::move(steps));
        const int result = driver.Run();
        // Checked here so that a step that failed is reported in each test, separately from the
        // result the test compares.
        EXPECT_TRUE(driver.Failure().empty()) << driver.Failure();
        return result;
    }
    /// A step saving as `path`, as the file dialog's answer does; `saved` gets the result.
    static Step SaveAs(ScreenDlg& dialog, const wxString& path, bool& saved) {
        auto* d = &dialog;
        // Calls the save directly, without opening the file dialog. The path is copied, but
        // `saved` is held by reference and must live until the capture has run.
        return Act("save as " + std::string(path.utf8_str()), [d, path, &saved] { saved = d->SavePicsAs(path); });
    }
    wxArrayString Files() const {
        wxArrayString names;
        // Hidden files are listed too, so a temporary file left behind shows up even if its name
        // starts with a dot.
        wxDir::GetAllFiles(m_folder, &names, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
        for (wxString& name : names) name = wxFileName(name).GetFullName();
        // A folder is listed in no fixed order; sorting makes the result comparable.
        names.Sort();
        return names;
    }
    wxString m_folder;
};

// The whole way: the tool bar's save button, the file dialog answered in the
// remembered folder, an upper-case extension taken as PNG replacing an older
// file (with its mode), the capture ended.
TEST_F(CaptureSaveAs, SaveButtonAskedForAnUpperCasePngReplacesTheFileWithAPngAndEndsTheCapture) {
    const wxString path = m_folder + "/shot.PNG";
    {
        // The inner block closes the file, so the old content is on disk before the capture
        // replaces it.
        wxFFile old(path, "wb");
        ASSERT_TRUE(old.Write(wxString("the old picture")));
    }
    // A mode that a newly created file would not usually get, so finding it again at the end shows
    // that it was carried over from the old file.
    ASSERT_EQ(0, chmod(path.fn_str(), 0640));
    SaveAnswers answers(path);
    ScreenDlg dialog(nullptr);
    auto* d = &dialog;
    // Saving through the button ends the capture with wxID_CANCEL, not wxID_OK, so the result
    // alone does not tell a save from an abort. The checks on the file do.
    EXPECT_EQ(wxID_CANCEL, Capture(dialog, {ClickAt("save button", [d] { return ToolButton(*d, 1006); }, nullptr)}));
    EXPECT_EQ("", answers.failure);
    EXPECT_EQ(1, answers.fileDialogs);
    EXPECT_TRUE(answers.saveStyle);
    EXPECT_NE(wxNOT_FOUND, answers.wildcard.Find("PNG files (*.png)|*.png"));
    EXPECT_EQ(wxNOT_FOUND, answers.wildcard.Find("*.gif"));
    wxImage saved;
    // Naming the type makes the load fail unless the content really is PNG, whatever the extension
    // says.
    ASSERT_TRUE(saved.LoadFile(path, wxBITMAP_TYPE_PNG));
    ExpectPattern(saved, wxRect(50, 60, 100, 80));
    const wxArrayString files = Files();
    // One file means that the old picture was replaced under its own name and that no temporary
    // file stayed beside it.
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ("shot.PNG", files[0]);
    struct stat written {};
    ASSERT_EQ(0, stat(path.fn_str(), &written));
    // The mask drops the file type bits and keeps the permission bits, including set-id and
    // sticky.
    EXPECT_EQ(0640u, written.st_mode & 07777);
    EXPECT_EQ(wxArrayString(1, "file exists,do you want to overwrite it?"), answers.messages);
    EXPECT_EQ(m_folder, DaxFileDialog::GetDefaultPath("SAVE_BITMAP"));
}

TEST_F(CaptureSaveAs, UnknownExtensionWritesNothingAndKeepsTheCaptureOpen) {
    // No file dialog opens in this test, so the path is not used. The object is here to record
    // message boxes.
    SaveAnswers answers(wxEmptyString);
    ScreenDlg dialog(nullptr);
    auto* d = &dialog;
    // Starts as true so that the false expected below must come from the save itself.
    bool saved = true;
    EXPECT_EQ(wxID_CANCEL, Capture(dialog, {SaveAs(dialog, m_folder + "/shot.xyz", saved),
                                            Act("still open", [d] { EXPECT_TRUE(d->IsModal()); }), Key("Escape")}));
    EXPECT_FALSE(saved);
    EXPECT_TRUE(Files().empty());
    // An unknown extension is refused quietly: no message box, no file, and the capture stays open
    // until Escape.
    EXPECT_TRUE(answers.messages.empty());
}

TEST_F(CaptureSaveAs, AFailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile) {
    // wxImage takes ownership of the handler. It stays registered for the whole process until it
    // is removed below.
    wxImage::AddHandler(new RefusingHandler);
    const wxString path = m_folder + "/old.refuse";
    {
        wxFFile old(path, "wb");
        ASSERT_TRUE(old.Write(wxString("the old picture")));
    }
    SaveAnswers answers(wxEmptyString);
    ScreenDlg dialog(nullptr);
    auto* d = &dialog;
    bool saved = true;
    const int result = Capture(dialog, {SaveAs(dialog, path, saved),
                                        Act("still open", [d] { EXPECT_TRUE(d->IsModal()); }), Key("Escape")});
    // Removed, and thereby deleted, before the first check, so that an ASSERT leaving the test
    // early cannot leave the handler behind for other tests.
    wxImage::RemoveHandler("refusing");
    EXPECT_EQ(wxID_CANCEL, result);
    EXPECT_FALSE(saved);
    // The question about overwriting comes first, then the report of the failure. The count is
    // asserted so that both can be read by index.
    ASSERT_EQ(2u, answers.messages.size());
    EXPECT_EQ("file exists,do you want to overwrite it?", answers.messages[0]);
    EXPECT_EQ("operation failed,maybe it is too large to operate!", answers.messages[1]);
    wxString content;
    wxFFile(path, "rb").ReadAll(&content);
    // The user agreed to overwrite, yet the old content must still be there, since the new picture
    // could not be written.
    EXPECT_EQ("the old picture", content);
    const wxArrayString files = Files();
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ("old.refuse", files[0]);
}

}  // namespace
