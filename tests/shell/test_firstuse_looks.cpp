// Looks a new user notices, checked on the real windows with the default skin.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>

#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

#include "DAXCframe.h"
#include "DAXLoginDlg.h"
#include "DaxFrmLogin.h"
#include "wxFlatMenuBar.h"
#include "OrgTabPanel.h"
#include "OrtTreeList.h"
#include "wxTreeListMainWindow.h"
#include "SkinButton.h"
#include "event_pump.h"
#include "screen_grab.h"
#include "shell_fixture.h"

using talvix::test::PumpPending;
using talvix::test::PumpUntil;

class FirstUseLooks : public talvix::test::ShellFixture {};

TEST_F(FirstUseLooks, ExactlyOneOrganisationSubTabIsHighlighted) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "contacts", wxDefaultPosition, wxSize(260, 520));
    auto* tabs = new OrgTabPanel(frame, wxID_ANY);
    frame->Show();
    const int kTabs[] = {1001, 1020, 1010, 1002, 1009, 1003, 1004, 1005, 1006};
    int buttons = 0;
    for (int tab : kTabs) buttons += tabs->GetRenderer().GetSkinButton(tab) ? 1 : 0;
    ASSERT_GE(buttons, 2) << "the skin's sub-tab buttons";
    for (int chosen : {1002, 1003, 1005, 1001}) {
        if (!tabs->GetRenderer().GetSkinButton(chosen)) continue;
        tabs->SelectTab(chosen);
        int highlighted = 0;
        for (int tab : kTabs)
            if (SkinButton* button = tabs->GetRenderer().GetSkinButton(tab)) highlighted += button->IsSelected();
        EXPECT_EQ(highlighted, 1) << "after choosing " << chosen;
        EXPECT_TRUE(tabs->GetRenderer().GetSkinButton(chosen)->IsSelected());
    }
    frame->Destroy();
    PumpPending();
}

TEST_F(FirstUseLooks, TheSkinnedMainWindowIsItsWholeFrame) {
    StartClient();
    DAXCframe* main = MainWindow();
    ASSERT_NE(main, nullptr);
    main->Show();
    GtkWidget* widget = static_cast<GtkWidget*>(main->GetHandle());
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_window(widget) && gtk_widget_get_mapped(widget); }, talvix::test::kSlowWaitMs));
    GdkWindow* window = gtk_widget_get_window(widget);
    // What the screen shows of the window (GTK's band for shadows and
    // resizing included) against the size the skin draws: the window and
    // the skin's caption above it, a one-pixel border at most.
    GtkWidget* caption = gtk_window_get_titlebar(GTK_WINDOW(widget));
    ASSERT_NE(caption, nullptr);
    const wxSize drawn(main->GetSize().x, main->GetSize().y + gtk_widget_get_allocated_height(caption));
    EXPECT_LE(std::abs(gdk_window_get_width(window) - drawn.x), 2) << gdk_window_get_width(window) << " vs " << drawn.x;
    EXPECT_LE(std::abs(gdk_window_get_height(window) - drawn.y), 2) << gdk_window_get_height(window) << " vs " << drawn.y;
}

TEST_F(FirstUseLooks, EveryMenuTitleFitsInTheMenuBar) {
    // The menus the host loads from the skin's resources.
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_TRUE(wxXmlResource::Get()->Load(
        wxFileName(wxString(TALVIX_TEST_DATA_DIR) + "/skins/default", "main_menu.xrc").GetFullPath()));
    StartClient();
    DAXCframe* main = MainWindow();
    ASSERT_NE(main, nullptr);
    main->Show();
    // Mapped (late on a busy X server), then a moment for the size the window manager gives.
    ASSERT_TRUE(PumpUntil([main] { return main->IsShownOnScreen(); }, talvix::test::kSlowWaitMs));
    PumpUntil([] { return false; }, 200);
    wxFlatMenuBar* bar = main->GetFlatMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_GE(bar->GetMenuCount(), 5u);
    EXPECT_LE(bar->GetRect().GetRight(), main->GetClientSize().x - 1) << "the bar ends where the window does";
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        EXPECT_LE(bar->GetTitleRect(i).GetRight(), bar->GetClientSize().x - 1) << bar->GetMenuTitle(i);
}

TEST_F(FirstUseLooks, LoginCheckBoxesAreWholeAndThePasswordHintLeavesAFilledField) {
    StartClient();
    DAXLoginDlg* dlg = MainWindow()->GetLoginPanel()->GetLoginDlg();
    for (wxCheckBox* box : {dlg->GetRememberCheck()}) {
        const wxSize best = box->GetBestSize();
        EXPECT_GE(box->GetSize().x, best.x) << "not squeezed below the toolkit's size";
        EXPECT_GE(box->GetSize().y, best.y);
    }
    wxTextCtrl* password = dlg->GetPasswordText();
    EXPECT_FALSE(password->GetToolTipText().empty()) << "a hint while empty";
    password->SetValue("secret");
    EXPECT_TRUE(password->GetToolTipText().empty()) << "no hint over the rows below once filled";
    password->SetValue("");
    EXPECT_FALSE(password->GetToolTipText().empty());
}

namespace {
/// The organisation tree with rows placed directly, as the server's would be.
struct PlacedTree : OrtTreeList {
    using OrtTreeList::OrtTreeList;
    using OrtTreeList::AddUsers;
    using OrtTreeList::MergeDeparts;
};

/// Pixels of the expand mark's ink left of a row's text, and that strip's picture.
int MarkInk(PlacedTree* tree, const wxTreeItemId& row, wxImage* strip = nullptr) {
    wxRect text;
    if (!tree->GetBoundingRect(row, text, true) || text.x <= 0 || text.height <= 0) return -1;  // not laid out yet
    wxWindow* area = tree->GetMainWindow();
    const wxImage shot =
        talvix::test::GrabScreen(wxRect(area->ClientToScreen(wxPoint(0, text.y)), wxSize(text.x, text.height)));
    if (!shot.IsOk()) return -1;
    int ink = 0;
    for (int y = 0; y < shot.GetHeight(); ++y)
        for (int x = 0; x < shot.GetWidth(); ++x)
            ink += shot.GetRed(x, y) < 160 && std::abs(shot.GetRed(x, y) - shot.GetBlue(x, y)) < 20;
    if (strip) *strip = shot;
    return ink;
}
}  // namespace

TEST_F(FirstUseLooks, DepartmentsWithMembersShowAnExpandMarkAndADoubleClickOpensThem) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "organisation", wxPoint(40, 40), wxSize(300, 300));
    auto* tree = new PlacedTree(frame, wxID_ANY);
    tree->MergeDeparts({{"1", "Sales", "", "1"}, {"2", "Empty", "", "2"}});
    tree->AddUsers({{"bob@localhost", "Bob", "", "1", "", "", "1"}});
    frame->Show();
    ASSERT_TRUE(PumpUntil([frame] { return frame->IsShownOnScreen(); }, talvix::test::kSlowWaitMs));
    const wxTreeItemId sales = tree->FindDepart("1"), empty = tree->FindDepart("2");
    ASSERT_TRUE(sales.IsOk() && empty.IsOk());

    // Drawn where there are members, open and closed alike, and only there.
    wxImage closed, open;
    ASSERT_TRUE(PumpUntil([&] { return MarkInk(tree, sales, &closed) > 6; }, talvix::test::kSlowWaitMs)) << "collapsed mark";
    EXPECT_EQ(MarkInk(tree, empty), 0) << "no mark without members";
    tree->Expand(sales);
    ASSERT_TRUE(PumpUntil([&] { return MarkInk(tree, sales, &open) > 6 && open.IsOk() && closed.IsOk() &&
                                       memcmp(open.GetData(), closed.GetData(), open.GetWidth() * open.GetHeight() * 3);
                            }, talvix::test::kSlowWaitMs)) << "the expanded mark differs";
    tree->Collapse(sales);

    // A double-click on a closed department leaves it open.
    wxRect text;
    ASSERT_TRUE(tree->GetBoundingRect(sales, text, true));
    int ups = 0;
    tree->GetMainWindow()->Bind(wxEVT_LEFT_UP, [&ups](wxMouseEvent& e) {
        ++ups;
        e.Skip();
    });
    wxUIActionSimulator sim;
    sim.MouseMove(tree->GetMainWindow()->ClientToScreen(text.GetPosition() + wxPoint(text.width / 2, text.height / 2)));
    PumpPending();
    sim.MouseDblClick();
    ASSERT_TRUE(PumpUntil([&ups] { return ups >= 2; }, talvix::test::kSlowWaitMs)) << "both releases arrived";
    PumpPending();
    EXPECT_TRUE(tree->IsExpanded(sales));

    // Where the toolkit reports the second press of a double-click as a
    // press as well, it still opens once: the presses as a real mouse makes them.
    tree->Collapse(sales);
    const wxPoint at = text.GetPosition() + wxPoint(text.width / 2, text.height / 2);
    long time = 100000;
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP}) {
        wxMouseEvent press(type);
        press.SetPosition(at);
        press.SetTimestamp(time += 40);
        press.SetEventObject(tree->GetMainWindow());
        tree->GetMainWindow()->GetEventHandler()->ProcessEvent(press);
    }
    EXPECT_TRUE(tree->IsExpanded(sales));
    frame->Destroy();
    PumpPending();
}
