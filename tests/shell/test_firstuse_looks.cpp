// Looks a new user notices, checked on the real windows with the default skin.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdlib>

#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

#include "DAXCframe.h"
#include "DAXLoginDlg.h"
#include "DaxFrmLogin.h"
#include "wxFlatMenuBar.h"
#include "OrgTabPanel.h"
#include "SkinButton.h"
#include "event_pump.h"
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
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_window(widget) && gtk_widget_get_mapped(widget); }, 5000));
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
