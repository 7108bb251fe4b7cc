// The main panel of a signed-in client against a private prosody: the status
// button reaches the server, and the search box suggests people, closes its
// suggestions on a click elsewhere and turns a confirmed search into a chat,
// a tree selection or the search frame.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/listbox.h>
#include <wx/uiaction.h>

#include "ChatWindowConfig.h"
#include "DAXCframe.h"
#include "DaxChatRoom.h"
#include "DaxEventManager.h"
#include "DaxFrmMain.h"
#include "DaxJabberJob.h"
#include "DaxMenuProvider.h"
#include "DaxPeopleStore.h"
#include "DaxSearchPanel.h"
#include "DebtSearchFrame.h"
#include "MessageManager.h"
#include "OrgPanel.h"
#include "OrgTabPanel.h"
#include "OrgUtil.h"
#include "OrtTreeList.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "mainpanel_fixture.h"
#include "wxFlatMenu.h"

using talvix::test::BareXmppClient;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpPending;
using talvix::test::PumpUntil;

namespace {
const char* const kBranch = "branch.example.org";
}

class MainActionsSignedIn : public talvix::test::MainPanelFixture {
protected:
    void SetUp() override {
        MainPanelFixture::SetUp();
        ASSERT_TRUE(SignIn());
        ShowMainPanel();
        // People beside the fixture's organisation: two of the own server
        // (one without a department) and one of a branch server.
        DaxPeopleStore* store = OrgUtil::PeopleStore();
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->Save(OrgUtil::StoreKey(wxEmptyString), {},
                                {{"carol@localhost", "Carol Lane", "", "d1", "", "", "2"},
                                 {"cara@localhost", "Cara Nodept", "", "", "", "", "3"}}));
        ASSERT_TRUE(store->Save(kBranch, {}, {{wxString("carl@") + kBranch, "Carl Branch", "", "b1", "", "", "1"}}));
    }
    void TearDown() override {
        wxFlatMenu::SetPopupHook(nullptr);
        SetEnableCallCenter(false);
        SetMyUserRole(0);
        if (DebtSearchFrame* frame = DebtSearchFrame::Find()) frame->Destroy();
        MainPanelFixture::TearDown();
    }
    DaxSearchPanel* Box() const { return Panel()->GetSearchPanel(); }
    /// Each change runs as a keystroke's; the search's results have all come on return.
    void Type(const wxString& text) {
        Box()->GetText()->SetValue(text);
        EXPECT_TRUE(PumpUntil([this] { return !Box()->IsSearching(); }, kSlowWaitMs)) << "no results for " << text;
    }
    /// Sends a confirmed search as the box does, with `typed` in the field.
    void Confirm(const wxString& typed, int kind, const wxString& entry, void* box = nullptr) {
        Box()->GetText()->ChangeValue(typed);
        wxCommandEvent search(daxEVT_SEARCH_BEGIN);
        search.SetClientData(box ? box : Box());
        search.SetInt(kind);
        search.SetString(entry);
        DaxEventManager::SendEvent(search);
        PumpPending();
    }
    static bool SearchFrameShown() { return DebtSearchFrame::Find() && DebtSearchFrame::Find()->IsShown(); }
    static void HideSearchFrame() {
        if (DebtSearchFrame* frame = DebtSearchFrame::Find()) frame->Hide();
    }
    OrtTreeList* OrgTree() const {
        auto* tabs = dynamic_cast<OrgTabPanel*>(Panel()->GetTabPage(DaxFrmMain::ID_TAB_ORG));
        auto* page = tabs ? dynamic_cast<OrgPanel*>(tabs->GetTabPanel(1001)) : nullptr;
        return page ? page->GetOrgTree() : nullptr;
    }
};

TEST_F(MainActionsSignedIn, StatusButtonOffersTheStatusesAndAwayReachesTheServer) {
    BareXmppClient mine("alice", s_xmpp->Domain(), "secret", "second", "127.0.0.1", s_xmpp->Port(), s_xmpp->CaFile());
    ASSERT_TRUE(mine.SignIn(10000));
    std::vector<int> offered;
    wxFlatMenu::SetPopupHook([&](wxFlatMenu* menu, const wxPoint&, wxWindow* owner) {
        for (const wxMenuItem* item : menu->GetMenuItems()) offered.push_back(item->GetId());
        // The user picks "Away": the command goes to the menu's owner.
        wxCommandEvent pick(wxEVT_MENU, DaxMenuProvider::ID_STATUS_AWAY);
        pick.SetEventObject(owner);
        owner->GetEventHandler()->AddPendingEvent(pick);
    });
    wxCommandEvent click(wxEVT_BUTTON, DaxFrmMain::ID_STATUS);
    click.SetEventObject(Panel());
    Panel()->GetEventHandler()->ProcessEvent(click);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front(), DaxMenuProvider::ID_STATUS_ONLINE);
    EXPECT_EQ(offered.back(), DaxMenuProvider::ID_STATUS_OFFLINE);
    const std::string own = "alice@" + s_xmpp->Domain() + "/DAXJABBER";
    const auto away = [&](const std::string& p) {
        return p.find(own) != std::string::npos && p.find("<show>away</show>") != std::string::npos;
    };
    EXPECT_TRUE(PumpUntil([&] { return !mine.WaitForPresence(away, 0).empty(); }, kSlowWaitMs)) << s_xmpp->Log();
}

TEST_F(MainActionsSignedIn, SuggestionsAppearWhileTypingAndCloseOnAClickElsewhere) {
    ASSERT_NE(Box(), nullptr);
    Type("ca");
    ASSERT_TRUE(Box()->IsSearchHelpShown());
    std::vector<std::pair<int, wxString>> offered;
    for (const SearchSuggestion& s : Box()->GetSuggestions()) offered.emplace_back(s.kind, s.jid);
    const std::vector<std::pair<int, wxString>> expected = {
        {1, "cara@localhost"}, {1, "carol@localhost"}, {2, wxString("carl@") + kBranch}};
    EXPECT_EQ(offered, expected);
    Type("carol");
    ASSERT_EQ(Box()->GetSuggestions().size(), 1u);
    Type("c%");  // a plain character, no wildcard
    EXPECT_FALSE(Box()->IsSearchHelpShown());

    // A left click on the panel closes them and still reaches the panel's other handlers.
    Type("ca");
    ASSERT_TRUE(Box()->IsSearchHelpShown());
    bool passedOn = false;
    const auto seen = [&](wxMouseEvent& e) {
        passedOn = true;
        e.Skip();
    };
    Panel()->Bind(wxEVT_LEFT_DOWN, seen);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(Panel());
    Panel()->GetEventHandler()->ProcessEvent(down);
    Panel()->Unbind(wxEVT_LEFT_DOWN, seen);
    EXPECT_FALSE(Box()->IsSearchHelpShown());
    EXPECT_TRUE(passedOn);

    // So does a move of the main window.
    Type("car");
    ASSERT_TRUE(Box()->IsSearchHelpShown());
    wxMoveEvent move(wxPoint(10, 10));
    move.SetEventObject(MainWindow());
    MainWindow()->GetEventHandler()->ProcessEvent(move);
    EXPECT_FALSE(Box()->IsSearchHelpShown());

    // A click on a suggestion opens the chat with that user.
    Type("carol");
    ASSERT_TRUE(Box()->IsSearchHelpShown());
    wxListBox* list = Box()->GetSuggestionList();
    ASSERT_TRUE(PumpUntil([list] { return list->IsShownOnScreen() && list->GetSize().y > 0; }, kSlowWaitMs));
    wxUIActionSimulator mouse;
    mouse.MouseMove(list->ClientToScreen(wxPoint(20, 8)));
    mouse.MouseClick();
    DaxChatRoom* room = nullptr;
    EXPECT_TRUE(PumpUntil(
        [&] {
            room = MessageManager::GetInstance()->FindSingleRoom("carol@localhost");
            return room && room->IsShown();
        },
        kSlowWaitMs));
    EXPECT_FALSE(Box()->IsSearchHelpShown());
}

TEST_F(MainActionsSignedIn, ConfirmedSearchesOpenTheChatOrTheSearchFrame) {
    const wxString own = DaxJabberJob::GetInstance()->GetMyJid();
    const wxString branchUser = wxString("carl@") + kBranch + "/desk";
    const struct {
        const char* typed;
        int kind;
        wxString entry;
        bool frame;           // the search frame opens
        const char* text;     // with this search text
        const char* server;   // and this server
    } cases[] = {
        {"alice", 1, own, true, "alice", ""},                                    // the own entry
        {"carl", 2, "cara@localhost", true, "cara", ""},                         // second kind, own server
        {"carl", 2, branchUser, true, "carl", kBranch},                          // second kind, branch server
        {"Lane", 0, "", true, "Lane", ""},                                       // typed text as it stands
        {"", 0, "", false, "", ""},                                              // nothing typed
        {"", 1, "carol@localhost", false, "", ""},                               // nothing typed, chosen entry
    };
    for (const auto& c : cases) {
        HideSearchFrame();
        Panel()->ShowTab(DaxFrmMain::ID_TAB_OUTERLINK);
        Confirm(c.typed, c.kind, c.entry);
        EXPECT_EQ(SearchFrameShown(), c.frame) << c.typed << " " << c.kind;
        if (c.frame) {
            EXPECT_EQ(DebtSearchFrame::Find()->GetSearchText(), c.text) << c.typed << " " << c.kind;
            EXPECT_EQ(DebtSearchFrame::Find()->GetServer(), c.server) << c.typed << " " << c.kind;
        }
        // The organisation tab comes forward after every search of this box.
        EXPECT_TRUE(Panel()->GetTabPage(DaxFrmMain::ID_TAB_ORG)->IsShown()) << c.typed << " " << c.kind;
    }

    // Another user (kind 1): the chat opens, no search frame.
    HideSearchFrame();
    Confirm("cara", 1, "cara@localhost");
    DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("cara@localhost");
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->IsShown());
    EXPECT_FALSE(SearchFrameShown());

    // Another search box's event is not this panel's.
    int foreign = 0;
    Panel()->ShowTab(DaxFrmMain::ID_TAB_OUTERLINK);
    Confirm("Lane", 0, "", &foreign);
    EXPECT_FALSE(SearchFrameShown());
    EXPECT_FALSE(Panel()->GetTabPage(DaxFrmMain::ID_TAB_ORG)->IsShown());
}

TEST_F(MainActionsSignedIn, CallCentreSearchSelectsTheUserInTheTree) {
    OrtTreeList* tree = OrgTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return tree->FindUser("alice@localhost").IsOk(); }, kSlowWaitMs));
    for (const auto& [callCentre, role] : {std::pair<bool, int>{true, 0}, {false, 2}}) {
        SetEnableCallCenter(callCentre);
        SetMyUserRole(role);
        tree->UnselectAll();
        HideSearchFrame();
        Confirm("Alice", 0, "");  // the name the tree shows
        EXPECT_FALSE(SearchFrameShown()) << callCentre << role;
        EXPECT_EQ(tree->GetSelection(), tree->FindUser("alice@localhost")) << callCentre << role;
        // A user the tree cannot find falls through to the search frame.
        Confirm("nobody", 0, "");
        EXPECT_TRUE(SearchFrameShown()) << callCentre << role;
    }
}
