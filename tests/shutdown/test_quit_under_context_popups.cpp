// The pop-ups a quit ends besides the menu bar's menus (those are tried with
// the real client): a context menu and the drop-down lists of a combo box
// and a choice, the toolkit's real pop-ups under the test's display, end as
// Escape would end them and nothing in them is chosen.
#include <unistd.h>

#include <array>
#include <functional>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "NestedLoops.h"
#include "event_pump.h"

using talvix::test::PumpUntil;

namespace {

/// Whether one of the toolkit's pop-up windows is shown.
bool PopupShown() {
    bool shown = false;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        shown |= gtk_window_get_window_type(window) == GTK_WINDOW_POPUP && gtk_widget_get_visible(GTK_WIDGET(window));
    }
    g_list_free(toplevels);
    return shown;
}

class QuitUnderContextPopups : public ::testing::Test {
protected:
    void SetUp() override {
        m_frame = new wxFrame(nullptr, wxID_ANY, "popups", wxPoint(20, 20), wxSize(320, 240));
        m_panel = new wxPanel(m_frame);
        m_frame->Show();
        ASSERT_TRUE(PumpUntil([this] { return m_frame->IsShownOnScreen(); }));
        m_frame->Raise();
        PumpUntil([] { return false; }, 200);  // mapped and drawn before a pop-up grabs
    }
    void TearDown() override {
        alarm(0);
        m_frame->Destroy();
        talvix::test::PumpPending();
    }

    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
};

// A context menu holds the GUI thread in the toolkit's loop until it closes,
// nested in the handler that opened it: ending the pop-ups cancels it as
// Escape would, nothing chosen, and the handler that opened it returns.
TEST_F(QuitUnderContextPopups, AContextMenuEndsAndItsHandlerReturnsWithNothingChosen) {
    wxMenu menu;
    menu.Append(wxID_HIGHEST + 1, "Chat");
    auto* more = new wxMenu;
    more->Append(wxID_HIGHEST + 2, "Send a file");
    menu.AppendSubMenu(more, "More");
    bool chosen = false;
    m_frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { chosen = true; });

    // The menu's own loop runs this timer: once the menu is up, it is ended.
    bool menuShown = false, nested = false, ended = false;
    int looks = 0;
    wxTimer look;
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (PopupShown()) {
            menuShown = true;
            nested = talvix::shell::NestedLoopRunning();
            ended = talvix::shell::EndPopups();
            return;
        }
        if (++looks < 500) look.StartOnce(10);
    });
    look.StartOnce(10);
    alarm(120);  // a menu that never closes fails the test instead of hanging it
    // Opened from an event handler, as a right click opens it.
    bool menuDone = false;
    wxTimer open;
    open.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        m_panel->PopupMenu(&menu, 10, 10);
        menuDone = true;
    });
    open.StartOnce(1);
    ASSERT_TRUE(PumpUntil([&] { return menuDone; }));
    ASSERT_TRUE(menuShown) << "the context menu never showed";
    EXPECT_TRUE(nested) << "the menu's loop was not seen as nested";
    EXPECT_TRUE(ended);
    EXPECT_FALSE(PopupShown());
    EXPECT_FALSE(chosen) << "ending the menu chose an item";
    EXPECT_FALSE(talvix::shell::EndPopups()) << "nothing is left to end";
}

// A drop-down list of a combo box and of a choice holds a grab rather than a
// loop: ending the pop-ups closes it as Escape would, leaving the selection.
TEST_F(QuitUnderContextPopups, ADropDownListClosesLeavingTheSelection) {
    auto* combo = new wxComboBox(m_panel, wxID_ANY, "", wxPoint(10, 10), wxSize(200, -1),
                                 wxArrayString{3, std::array<wxString, 3>{"Available", "Away", "Busy"}.data()},
                                 wxCB_READONLY);
    combo->SetSelection(1);
    auto* choice = new wxChoice(m_panel, wxID_ANY, wxPoint(10, 60), wxSize(200, -1),
                                wxArrayString{3, std::array<wxString, 3>{"Name", "Address", "Department"}.data()});
    choice->SetSelection(2);
    PumpUntil([&] { return combo->IsShownOnScreen() && choice->IsShownOnScreen(); });

    struct Case {
        const char* what;
        GtkWidget* widget;
        std::function<int()> selection;
        int selected;
    };
    const Case cases[] = {
        {"combo box", GTK_WIDGET(combo->GetHandle()), [&] { return combo->GetSelection(); }, 1},
        {"choice", GTK_WIDGET(choice->GetHandle()), [&] { return choice->GetSelection(); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GtkWidget* box = c.widget;
        while (box && !GTK_IS_COMBO_BOX(box)) box = gtk_widget_get_parent(box);
        ASSERT_NE(box, nullptr);
        gtk_combo_box_popup(GTK_COMBO_BOX(box));
        ASSERT_TRUE(PumpUntil([&] { return PopupShown(); })) << "the drop-down never showed";
        EXPECT_TRUE(talvix::shell::EndPopups());
        EXPECT_TRUE(PumpUntil([&] { return !PopupShown(); }));
        gboolean shown = TRUE;
        g_object_get(box, "popup-shown", &shown, nullptr);
        EXPECT_FALSE(shown);
        EXPECT_EQ(c.selection(), c.selected);
    }
    EXPECT_FALSE(talvix::shell::EndPopups()) << "nothing is left to end";
}

}  // namespace
