// Looks a new user notices, checked on the real windows with the default skin.
#include <gtest/gtest.h>

#include <wx/frame.h>

#include "OrgTabPanel.h"
#include "SkinButton.h"
#include "event_pump.h"
#include "shell_fixture.h"

using talvix::test::PumpPending;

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
