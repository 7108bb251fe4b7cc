// The capture dialog redraws only what a pointer motion changed: after each
// motion of drags that open, turn over, move and resize the selection and of
// shapes drawn on it, the screen shows exactly what a full redraw paints.
#include <gdk/gdk.h>
#include <wx/dcmemory.h>

#include "ScreenDlg.h"
#include "ScreenSnapshot.h"
#include "capture_fixture.h"
#include "event_pump.h"

using namespace capturetest;
using talvix::test::PumpUntil;

namespace {

void Mouse(ScreenDlg& dialog, wxEventType type, const wxPoint& at, bool held) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetLeftDown(held);
    event.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(event);
}

/// Pixels of the screen that differ from a full redraw of the dialog, outside
/// its shown child windows; `first` is the first of them.
int StalePixels(ScreenDlg& dialog, wxPoint& first) {
    gdk_display_sync(gdk_display_get_default());
    wxString why;
    const wxImage screen = screencapture::TakeScreenSnapshot(why).ConvertToImage();
    wxBitmap full(dialog.GetClientSize());
    {
        wxMemoryDC dc(full);
        dialog.Draw(&dc, 1);
    }
    const wxImage expected = full.ConvertToImage();
    if (!screen.IsOk() || screen.GetSize() != expected.GetSize()) return -1;
    std::vector<wxRect> children;
    for (wxWindow* child : dialog.GetChildren())
        if (child->IsShown()) children.push_back(child->GetRect());
    int stale = 0;
    for (int y = 0; y < screen.GetHeight(); ++y)
        for (int x = 0; x < screen.GetWidth(); ++x) {
            const unsigned char* a = screen.GetData() + 3 * (y * screen.GetWidth() + x);
            const unsigned char* b = expected.GetData() + 3 * (y * screen.GetWidth() + x);
            if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
            bool covered = false;
            for (const wxRect& r : children) covered = covered || r.Contains(x, y);
            if (!covered && stale++ == 0) first = wxPoint(x, y);
        }
    return stale;
}

/// One pointer event of a drag, or a change of the drawing tool.
struct Action {
    wxEventType type;  // wxEVT_NULL: pick tool `tool`
    wxPoint at;
    int tool = Shape::kNone;
};

/// The pointer comes to the point (what it hits decides what the drag does),
/// then the left button goes down.
Action Press(int x, int y) { return {wxEVT_LEFT_DOWN, {x, y}}; }
Action To(int x, int y) { return {wxEVT_MOTION, {x, y}}; }
Action Release(int x, int y) { return {wxEVT_LEFT_UP, {x, y}}; }
Action Tool(int kind) { return {wxEVT_NULL, {}, kind}; }

}  // namespace

class CaptureRedraw : public CaptureWindows {};

TEST_F(CaptureRedraw, EachMotionLeavesTheScreenAsAFullRedrawWouldPaintIt) {
    ScreenDlg dialog(nullptr);
    ASSERT_TRUE(dialog.GetSnapshot().IsOk());
    dialog.Show();
    dialog.Raise();
    wxPoint first;
    ASSERT_TRUE(PumpUntil([&] { return dialog.IsShownOnScreen() && StalePixels(dialog, first) == 0; }));

    const struct {
        const char* what;
        std::vector<Action> actions;
    } drags[] = {
        // Ends as (100, 200) to (300, 450).
        {"opened, shrunk and turned over", {Press(300, 200), To(420, 330), To(700, 620), To(350, 240), To(120, 90),
                                            To(100, 450), Release(100, 450)}},
        // Ends at the view's corner: (0, 0) to (200, 250).
        {"moved", {Press(200, 300), To(237, 323), To(500, 410), To(40, 30), Release(40, 30)}},
        // Ends as (0, 0) to (400, 380).
        {"resized by its bottom-right corner", {Press(201, 251), To(260, 330), To(90, 100), To(400, 380),
                                                Release(400, 380)}},
        {"a rectangle drawn", {Tool(Shape::kRectangle), Press(100, 100), To(180, 150), To(150, 260),
                               Release(150, 260)}},
        // Its last stretch lies flat: the head reaches past the shaft's box.
        {"an arrow drawn right to left", {Tool(Shape::kArrow), Press(300, 200), To(220, 240), To(80, 300),
                                          To(60, 202), Release(60, 202)}},
        {"moved with its shapes", {Tool(Shape::kNone), Press(250, 250), To(300, 310), To(700, 500), To(10, 10),
                                   Release(10, 10)}},
    };
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.what);
        for (const Action& action : drag.actions) {
            if (action.type == wxEVT_NULL) {
                dialog.SetCurrentShape(action.tool);
                continue;
            }
            if (action.type == wxEVT_LEFT_DOWN) Mouse(dialog, wxEVT_MOTION, action.at, false);
            Mouse(dialog, action.type, action.at, action.type != wxEVT_LEFT_UP);
            if (action.type != wxEVT_MOTION) continue;
            EXPECT_TRUE(PumpUntil([&] { return StalePixels(dialog, first) == 0; }))
                << "after the motion to " << action.at.x << "," << action.at.y << ": " << StalePixels(dialog, first)
                << " stale pixels, the first at " << first.x << "," << first.y;
        }
    }
    EXPECT_EQ(dialog.GetShapes().size(), 2u);
    dialog.Hide();
}
