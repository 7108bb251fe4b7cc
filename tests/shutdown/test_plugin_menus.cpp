// The main window's plug-ins of the plug-in SDK: attach events, the absent
// menu bar and tool bar, tool plug-ins, the exception box, and entries in
// menus that a window offers.
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "DAXCframe.h"
#include "Manager.h"
#include "PluginManager.h"
#include "cbPlugin.h"
#include "event_pump.h"
#include "client_fixture.h"
#include "fixture_folder.h"

using talvix::test::InstallFolderFixture;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;

namespace {
// Answers the toolkit's own message boxes (not hookable through wx) and
// records their titles and texts.
struct GtkBoxes {
    std::vector<std::string> shown;
    guint source = 0;

    void Start() { source = g_timeout_add(50, &GtkBoxes::Tick, this); }
    void Stop() {
        if (source) g_source_remove(source);
        source = 0;
    }
    static gboolean Tick(gpointer self) {
        auto* boxes = static_cast<GtkBoxes*>(self);
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next) {
            if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
            const char* title = gtk_window_get_title(GTK_WINDOW(w->data));
            gchar* text = nullptr;
            g_object_get(w->data, "text", &text, nullptr);
            boxes->shown.push_back(std::string(title ? title : "") + "|" + (text ? text : ""));
            g_free(text);
            gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_OK);
        }
        g_list_free(windows);
        return G_SOURCE_CONTINUE;
    }
};

class PluginMenusTest : public talvix::test::ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        const std::string plugins = m_install.MakeFolder("plugins");
        for (const char* name : {"editor", "tool", "broken"})
            m_install.CopyInto(std::string(SDK_FIXTURES) + "/" + name + ".so", plugins);
        InstallFolderFixture::WriteFile(plugins + "/junk.so", "not a library");
        m_boxes.Start();
    }
    void TearDown() override {
        m_boxes.Stop();
        ClientFixture::TearDown();
    }

    static cbPlugin* Plugin(const char* name) {
        return Manager::Get(nullptr, nullptr)->GetPluginManager()->FindPlugin(name);
    }

    GtkBoxes m_boxes;
};
}  // namespace

TEST_F(PluginMenusTest, AttachedPluginsMeetTheAbsentMenuBarAndToolBar) {
    StartClient();
    EXPECT_EQ(Manager::Get(nullptr, nullptr)->GetPluginManager()->GetCount(), 3u);
    ASSERT_TRUE(PumpUntil([this] { return m_install.Journal().size() >= 4 && !m_boxes.shown.empty(); }, kSlowWaitMs));
    talvix::test::PumpPending();
    // The tool plug-in gets nothing: there is no plug-ins menu or tool bar.
    // The exception box runs a nested loop, so another plug-in's attach may
    // come between one plug-in's two steps: compare per plug-in.
    const auto linesOf = [this](const std::string& plugin) {
        std::vector<std::string> lines;
        for (const std::string& line : m_install.Journal())
            if (line.rfind(plugin + " ", 0) == 0) lines.push_back(line);
        return lines;
    };
    EXPECT_EQ(linesOf("broken"), (std::vector<std::string>{"broken BuildMenu null", "broken BuildToolBar null"}));
    EXPECT_EQ(linesOf("editor"), (std::vector<std::string>{"editor BuildMenu null", "editor BuildToolBar null"}));
    EXPECT_TRUE(linesOf("tool").empty());
    EXPECT_EQ(m_install.Journal().size(), 4u);
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_boxes.shown[0],
              "Exception|An exception has been raised!\n\nThe application encountered an error at fixture.cpp, on "
              "line 12.\nThe error message is:\n\nmenu broke");
}

TEST_F(PluginMenusTest, EntriesInOfferedMenusRouteBackToTheirPlugin) {
    DAXCframe* main = StartClient();
    PumpUntil([this] { return m_install.Journal().size() >= 4; }, kSlowWaitMs);
    ::remove(m_install.JournalPath().c_str());

    wxMenu settings;
    wxMenu plugins;
    plugins.Append(wxID_ANY, "Manage");
    auto* toolBar = new wxToolBar(main, wxID_ANY);
    main->SetPluginTargets(&settings, &plugins, toolBar);

    main->DoAddPlugin(Plugin("editor"));
    main->DoAddPlugin(Plugin("editor"));  // found by name: no second item
    ASSERT_EQ(settings.GetMenuItemCount(), 1u);
    main->DoAddPlugin(Plugin("tool"));
    // Tool: a settings entry; a separator goes first in the plug-ins menu,
    // then the entry at the item count less two.
    ASSERT_EQ(settings.GetMenuItemCount(), 2u);
    ASSERT_EQ(plugins.GetMenuItemCount(), 3u);
    EXPECT_EQ(plugins.FindItemByPosition(0)->GetItemLabelText(), "tool title");
    EXPECT_TRUE(plugins.FindItemByPosition(1)->IsSeparator());
    EXPECT_EQ(plugins.FindItemByPosition(2)->GetItemLabelText(), "Manage");

    const auto choose = [main](wxMenuItem* item) {
        wxCommandEvent event(wxEVT_MENU, item->GetId());
        main->GetEventHandler()->ProcessEvent(event);
    };
    choose(settings.FindItemByPosition(0));
    choose(settings.FindItemByPosition(1));
    choose(plugins.FindItemByPosition(0));
    EXPECT_EQ(m_install.Journal(),
              (std::vector<std::string>{"editor BuildMenu null", "editor BuildToolBar bar", "editor BuildMenu null",
                                        "editor BuildToolBar bar", "tool BuildToolBar bar", "editor Configure",
                                        "tool Configure", "tool Execute"}));
    EXPECT_EQ(main->GetPluginOfMenuId(wxID_HIGHEST + 100000), "");
    main->SetPluginTargets(nullptr, nullptr, nullptr);
}
