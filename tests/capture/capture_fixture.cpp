/*
 * Puts known pixels on the screen, builds the input steps and reads the results back. Pattern is
 * the common reference: ShowPatternWindow paints it and ExpectPattern recomputes it from the same
 * screen coordinates, so a shifted picture disagrees at the grid lines. The step builders only
 * store closures, which run once a CaptureDriver reaches the step. The clipboard is read through a
 * separate process while this one keeps handling events.
 */
#include "capture_fixture.h"

#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include "ScreenColourPanel.h"
#include "ScreenDlg.h"
#include "ScreenSnapshot.h"
#include "ScreenTipPanel.h"
#include "ScreenToolbarPanel.h"
#include "BitmapPanelRenderer.h"
#include "event_pump.h"
#include "test_skin.h"

using talvix::test::PumpUntil;

namespace capturetest {

// Grid pixels have red 40 and block pixels at least 200, so the two cannot be confused. (32,10)
// lies on the grid and gives (40,124,50); (300,200) lies in column 2 of row 1, index (2 + 3) % 6 =
// 5, the grey block. Coordinates must not be negative, or the index could be too.
wxColour Pattern(int x, int y) {
    if (x % 16 == 0 || y % 16 == 0) return wxColour(40, 100 + (x * 7) % 100, (y * 5) % 100);
    static const wxColour blocks[] = {{200, 220, 240}, {240, 230, 200}, {210, 240, 210},
                                      {230, 210, 240}, {250, 250, 210}, {215, 215, 215}};
    return blocks[(x / 128 + 3 * (y / 128)) % 6];
}

Step Move(int x, int y, ScreenDlg& dialog) {
    // Has to match the tip's text character for character, for example "Cursor:(620,400)". The
    // closure keeps a reference to the dialog, which must therefore outlive the step.
    const wxString shown = wxString::Format("Cursor:(%d,%d)", x, y);
    return {"move to " + std::to_string(x) + "," + std::to_string(y),
            [x, y] { return std::vector<std::string>{"mousemove", std::to_string(x), std::to_string(y)}; }, nullptr,
            [&dialog, shown] { return dialog.GetTipPanel()->GetCursorText() == shown; }};
}

// Leaves the left button held, so an Up has to follow.
Step Down(std::function<bool()> until) {
    return {"press", [] { return std::vector<std::string>{"mousedown", "1"}; }, nullptr, std::move(until)};
}

Step Up(std::function<bool()> until) {
    return {"release", [] { return std::vector<std::string>{"mouseup", "1"}; }, nullptr, std::move(until)};
}

// With a null condition the next step starts as soon as xdotool has exited.
Step Key(const std::string& key, std::function<bool()> until) {
    return {"key " + key, [key] { return std::vector<std::string>{"key", key}; }, nullptr, std::move(until)};
}

Step Type(const std::string& text, std::function<bool()> until) {
    return {"type " + text, [text] { return std::vector<std::string>{"type", text}; }, nullptr, std::move(until)};
}

Step ClickAt(const std::string& what, std::function<wxPoint()> where, std::function<bool()> until) {
    return {what,
            [where] {
                // Evaluated when the driver starts the step, after earlier steps may have moved or
                // opened the target. Move and click go into one xdotool command.
                const wxPoint at = where();
                return std::vector<std::string>{"mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"};
            },
            nullptr, std::move(until)};
}

Step Act(const std::string& what, std::function<void()> act, std::function<bool()> until) {
    // With no command to wait for, the action runs in the tick that starts the step.
    return {what, nullptr, std::move(act), std::move(until)};
}

std::vector<Step> Drag(ScreenDlg& dialog, const wxPoint& from, const wxPoint& to, std::function<bool()> released) {
    auto* d = &dialog;
    // Waiting for IsDragging before the second move matters: otherwise the pointer could travel on
    // before the dialog has taken the press as the start of a drag.
    return {Move(from.x, from.y, dialog), Down([d] { return d->IsDragging(); }), Move(to.x, to.y, dialog),
            Up(std::move(released))};
}

wxPoint ToolButton(ScreenDlg& dialog, int id) {
    ScreenToolbarPanel* bar = dialog.GetToolbar();
    // The rectangle is relative to the tool bar; half its size leads to the centre, which is then
    // converted to screen coordinates.
    const wxRect button = bar->GetRenderer().GetSkinRuttonRect(id);
    return bar->ClientToScreen(button.GetPosition() + wxPoint(button.width / 2, button.height / 2));
}

wxPoint Swatch(ScreenDlg& dialog, int index) {
    ScreenColourPanel* panel = dialog.GetToolbar()->GetColourPanel();
    const wxPoint origin = panel->GetPaletteOrigin();
    // Swatches sit 14 pixels apart, eight to a row. Index 10 is column 2, row 1, so the point is
    // (34,20) from the palette's origin.
    return panel->ClientToScreen(origin + wxPoint(14 * (index % 8) + 6, 14 * (index / 8) + 6));
}

wxFrame* ShowPatternWindow(const wxRect& area) {
    wxImage pattern(area.width, area.height);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            // Uses screen coordinates, not window ones, so a window over part of the screen shows
            // the same pixels there as a full-screen one would.
            const wxColour c = Pattern(area.x + x, area.y + y);
            pattern.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
        }
    const wxBitmap picture(pattern);
    auto* window = new wxFrame(nullptr, wxID_ANY, "pattern", area.GetPosition(), area.GetSize(), wxNO_BORDER);
    window->SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The handler keeps its own copy of the bitmap, as it paints long after this function has
    // returned.
    window->Bind(wxEVT_PAINT, [window, picture](wxPaintEvent&) {
        wxPaintDC dc(window);
        dc.DrawBitmap(picture, 0, 0);
    });
    window->Show();
    window->Raise();
    // The pattern is on the screen once the root window shows it.
    const bool shown = PumpUntil([&] {
        wxString why;
        const wxImage shot = screencapture::TakeScreenSnapshot(why).ConvertToImage();
        if (!shot.IsOk()) return false;
        // Samples both corners, the middle and a point inside a block near the corner. The points
        // index the snapshot directly, so its origin has to be screen position (0,0), and the area
        // must be at least 18 by 34 pixels to contain the second point.
        for (const wxPoint& p : {area.GetTopLeft(), area.GetTopLeft() + wxPoint(17, 33), area.GetBottomRight(),
                                 area.GetTopLeft() + wxPoint(area.width / 2, area.height / 2)}) {
            const wxColour c = Pattern(p.x, p.y);
            if (shot.GetRed(p.x, p.y) != c.Red() || shot.GetGreen(p.x, p.y) != c.Green() ||
                shot.GetBlue(p.x, p.y) != c.Blue())
                return false;
        }
        return true;
    });
    if (!shown) window->Destroy();
    // A returned window belongs to the caller, who has to call Destroy on it.
    return shown ? window : nullptr;
}

void CaptureWindows::SetUpTestSuite() {
    ASSERT_TRUE(talvix::test::PrepareSkinnedTestProcess("capture", TALVIX_TEST_DATA_DIR));
}

void CaptureWindows::SetUp() {
    m_patternWindow = ShowPatternWindow(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
    ASSERT_TRUE(m_patternWindow) << "the pattern window did not show";
}

void CaptureWindows::TearDown() {
    RunProgram({"xdotool", "mouseup", "1"});  // a step that failed may leave the button down
    if (m_patternWindow) m_patternWindow->Destroy();
    // Destroy on a frame only schedules the deletion; handling the pending events lets it happen
    // before the next test.
    talvix::test::PumpPending();
}

namespace {
/// Runs xclip to its end while this process serves the selection.
bool ReadClipboard(const std::vector<std::string>& args, const std::string& out) {
    const pid_t pid = SpawnProgram(args, out);
    if (pid <= 0) return false;
    bool ok = false;
    PumpUntil([&] { return HasEnded(pid, ok); });
    return ok;
}
}  // namespace

wxImage CaptureWindows::ClipboardPicture() {
    // The temporary file already exists when xclip's output truncates it, and it is removed
    // whether or not the read worked.
    const wxString file = wxFileName::CreateTempFileName("capture-clip");
    wxImage picture;
    if (ReadClipboard({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"}, std::string(file.utf8_str())))
        picture.LoadFile(file, wxBITMAP_TYPE_PNG);
    wxRemoveFile(file);
    return picture;
}

std::string CaptureWindows::ClipboardText() {
    const wxString file = wxFileName::CreateTempFileName("capture-clip");
    std::string text;
    if (ReadClipboard({"xclip", "-selection", "clipboard", "-o"}, std::string(file.utf8_str()))) {
        // Declared inside the block so that the file is closed before it is removed.
        wxFFile in(file, "rb");
        wxString read;
        if (in.IsOpened() && in.ReadAll(&read)) text = std::string(read.utf8_str());
    }
    wxRemoveFile(file);
    return text;
}

void ExpectPattern(const wxImage& picture, const wxRect& area) {
    ASSERT_TRUE(picture.IsOk());
    // The loops index the picture by the area's size, so a mismatch has to stop here. The
    // assertion leaves only this function; the calling test goes on.
    ASSERT_EQ(area.GetSize(), picture.GetSize());
    int wrong = 0;
    wxPoint first(-1, -1);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            const wxColour c = Pattern(area.x + x, area.y + y);
            if (picture.GetRed(x, y) != c.Red() || picture.GetGreen(x, y) != c.Green() ||
                picture.GetBlue(x, y) != c.Blue()) {
                // Counts the wrong pixels and keeps the first position, so a bad picture gives one
                // message instead of one per pixel.
                if (wrong++ == 0) first = wxPoint(x, y);
            }
        }
    EXPECT_EQ(0, wrong) << "first wrong pixel at " << first.x << "," << first.y;
}

}  // namespace capturetest
