// The plug-in manager with real plug-in libraries: scan order, refusals,
// entry order, libraries kept mapped, and the browser hook points.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "DefaultInterceptorContext.h"
#include "InterceptorHelper.h"
#include "TalPluginManager.h"
#include "fixture_folder.h"

using talvix::test::DialogRecorder;
using talvix::test::InstallFolderFixture;

namespace {
std::string Fixture(const std::string& name) {
    return std::string(TALPLUGIN_FIXTURES) + "/" + name + ".so";
}

// Looks for the path as the tail of a line in the process's own memory map, where the file path is
// the last field. The match is on the exact ending, so a mapping whose file has been deleted,
// which the kernel marks with a trailing note, does not count.
bool IsMapped(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        // The length check has to come first: many mappings have no path, and for a line shorter
        // than the path the subtraction would wrap around and compare would throw.
        if (line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0) return true;
    }
    return false;
}

// The manager is one instance for the whole process, so it is freed both before and after each
// test; otherwise plug-ins loaded by one test would show up in the lists, counts and journal of
// the next.
class TalPluginManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TalPluginManager::Free();
        m_folder = m_install.MakeFolder("talplugins");
    }
    void TearDown() override { TalPluginManager::Free(); }

    // Returns the path of the copy, not of the fixture, because the manager accepts a library only
    // from inside the install folder.
    std::string Add(const std::string& fixture, const std::string& as = "") {
        return m_install.CopyInto(Fixture(fixture), m_folder, as);
    }

    InstallFolderFixture m_install;
    std::string m_folder;
};
}  // namespace

TEST_F(TalPluginManagerTest, ScanLoadsGoodPluginsAndRefusesTheRest) {
    // Added out of alphabetical order on purpose: gamma comes first here but last in the expected
    // listing, so the listing cannot merely repeat the order of creation.
    for (const char* name : {"gamma", "alpha", "alpha_dup", "beta", "oldversion", "noexports", "nulldefinition",
                             "nullname", "throws"}) {
        Add(name);
    }
    // Has the right suffix but cannot be loaded, so it must be passed over without a dialog.
    InstallFolderFixture::WriteFile(m_folder + "/junk.so", "not a library\n");
    InstallFolderFixture::WriteFile(m_folder + "/delta.txt", "ignored: not *.so\n");

    // Must exist before the scan, since it collects the dialogs the scan raises.
    DialogRecorder dialogs;
    TalPluginManager* manager = TalPluginManager::Get();
    ASSERT_NE(manager, nullptr);
    // Ten files end in .so, the nine fixtures and junk.so. Seven are refused, which leaves alpha,
    // beta and gamma.
    EXPECT_EQ(manager->ScanForPlugins(wxString::FromUTF8(m_folder)), 3);

    std::vector<std::string> names;
    for (const auto& element : manager->GetPlugins()) names.push_back(element->GetName().utf8_string());
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "beta", "gamma"}));
    // The duplicate name kept the first library in the listing.
    EXPECT_EQ(manager->FindPluginByName("alpha"), manager->FindPluginByFileName(m_folder + "/alpha.so"));
    // The refused duplicate must not be reachable through its path either.
    EXPECT_EQ(manager->FindPluginByFileName(m_folder + "/alpha_dup.so"), nullptr);
    // Lookup by name is case-sensitive.
    EXPECT_EQ(manager->FindPluginByName("Alpha"), nullptr);
    ASSERT_NE(manager->GetPluginInfo("beta"), nullptr);
    // The info is an untyped pointer whose meaning is up to the plug-in. The beta fixture points
    // it at an int holding 7, so the cast fits this plug-in only. The null check above is an
    // ASSERT because this line dereferences the pointer.
    EXPECT_EQ(*reinterpret_cast<const int*>(manager->GetPluginInfo("beta")), 7);
    EXPECT_EQ(manager->GetPluginInfo("nobody"), nullptr);

    // Only the wrong version says anything, once.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "Plug-in error");
    EXPECT_EQ(dialogs.shown[0].message, wxString::FromUTF8(m_folder) + "/oldversion.so has an unsupported plug-in version");
}

TEST_F(TalPluginManagerTest, EntriesRunLastLoadedFirstAndLibrariesStayMapped) {
    const std::string a = Add("alpha"), b = Add("beta"), c = Add("gamma");
    TalPluginManager* manager = TalPluginManager::Get();
    // Loaded singly, so the order is a, b, c by these calls and does not depend on a scan.
    ASSERT_NE(manager->LoadPlugin(wxString::FromUTF8(a)), nullptr);
    ASSERT_NE(manager->LoadPlugin(wxString::FromUTF8(b)), nullptr);
    ASSERT_NE(manager->LoadPlugin(wxString::FromUTF8(c)), nullptr);
    manager->LoadAllPlugins();
    manager->UnloadAllPlugins();
    // Both rounds run from the last loaded to the first. Unloading does not mirror loading: gamma
    // is first in each.
    EXPECT_EQ(m_install.Journal(), (std::vector<std::string>{"gamma load", "beta load", "alpha load", "gamma unload",
                                                             "beta unload", "alpha unload"}));

    // Freeing the manager must not unmap the libraries, so that pointers into their code held
    // elsewhere stay valid.
    TalPluginManager::Free();
    for (const std::string& path : {a, b, c}) EXPECT_TRUE(IsMapped(path)) << path;
    // A fresh instance starts empty.
    EXPECT_TRUE(TalPluginManager::Get()->GetPlugins().empty());
}

TEST_F(TalPluginManagerTest, LibrariesOutsideTheInstallFolderAreRefused) {
    // Made after m_install, so m_folder, which was inside the install folder, now lies outside it.
    InstallFolderFixture elsewhere;  // another folder becomes the install folder
    TalPluginManager* manager = TalPluginManager::Get();
    // The same library loads in the other tests; only its place is different here.
    EXPECT_EQ(manager->LoadPlugin(wxString::FromUTF8(Add("alpha"))), nullptr);
    // A relative path is refused as well.
    EXPECT_EQ(manager->LoadPlugin("talplugins/alpha.so"), nullptr);
    // A link inside the install folder to a library outside it.
    const std::string plugins = elsewhere.MakeFolder("talplugins");
    // Asserted, because without the link the next refusal would only show that the file is
    // missing.
    ASSERT_EQ(::symlink(Fixture("beta").c_str(), (plugins + "/beta.so").c_str()), 0);
    // The path itself is inside the install folder, so the refusal has to come from where the link
    // leads.
    EXPECT_EQ(manager->LoadPlugin(wxString::FromUTF8(plugins + "/beta.so")), nullptr);
    // The folder still holds the alpha.so added above, so 0 means refused, not empty.
    EXPECT_EQ(manager->ScanForPlugins(wxString::FromUTF8(m_folder)), 0);
    EXPECT_EQ(manager->ScanForPlugins(wxString::FromUTF8(elsewhere.Root() + "/missing")), 0);
}

namespace {
// Raises one hook point with the label, arguments and panel packed into a context, and returns the
// answer of the plug-in asked, or 0 when none took it. The context must not be used after execute.
int RunHook(const wxString& name, const wxString& label, const wxArrayString& args, void* panel) {
    auto* context = new DefaultInterceptorContext;  // the run releases it
    context->SetStrParam(label);
    context->SetArrParam(args);
    context->SetPtrParam(panel);
    return InterceptorHelper::execute(name, context);
}
}  // namespace

TEST_F(TalPluginManagerTest, HookPointsGoToThePluginNamedByTheLabel) {
    TalPluginManager* manager = TalPluginManager::Get();
    int panel = 0;
    wxArrayString link;
    link.Add("http://127.0.0.1/x");

    // With no plug-ins every point proceeds with its default (nothing registered: 0).
    EXPECT_EQ(RunHook("BrowserCtrlCreate", "abc_page", link, &panel), 0);
    EXPECT_EQ(RunHook("BrowserCtrlRelease", "abc_page", {}, nullptr), 0);
    EXPECT_EQ(RunHook("BrowserNewWindow2", "abc_page", link, &panel), 0);

    // One name is the beginning of the other, and the shorter is loaded first, so a plain prefix
    // match would send "abc_page" to ab.
    ASSERT_NE(manager->LoadPlugin(wxString::FromUTF8(Add("ab"))), nullptr);
    ASSERT_NE(manager->LoadPlugin(wxString::FromUTF8(Add("abc"))), nullptr);
    ASSERT_NE(manager->LoadPlugin(wxString::FromUTF8(Add("newwindowonly"))), nullptr);

    struct Case {
        const char* hook;
        const char* label;
        bool withLink;
        int answer;
        const char* journal;  // empty: no plug-in asked
    };
    // The part of the label before the underscore must equal a plug-in's whole name. "abc_page"
    // goes to abc and "ab_page" to ab, while "abcpage" has no underscore and reaches nobody,
    // giving 0. In the "abc_" row no link is passed, which leaves two spaces in a row in the
    // journal line.
    const Case cases[] = {
        {"BrowserCtrlCreate", "abc_page", true, 41, "abc create abc_page http://127.0.0.1/x panel"},
        {"BrowserCtrlCreate", "abc_", false, 41, "abc create abc_  panel"},
        {"BrowserCtrlCreate", "ab_page", true, 41, "ab create ab_page http://127.0.0.1/x panel"},
        {"BrowserCtrlCreate", "abcpage", true, 0, ""},
        {"BrowserCtrlCreate", "nw_page", true, 0, ""},  // offers no create entry
        {"BrowserCtrlRelease", "abc_page", false, 42, "abc release abc_page"},
        // abc offers no new-window entry and is passed over; nw offers only that.
        {"BrowserNewWindow2", "abc_page", true, 0, ""},
        {"BrowserNewWindow2", "nw_page", true, 43, "nw newwindow nw_page http://127.0.0.1/x"},
    };
    // The journal is deleted before each row, so what is read afterwards comes from this call
    // alone.
    for (const Case& c : cases) {
        ::remove(m_install.JournalPath().c_str());
        wxArrayString args;
        if (c.withLink) args = link;
        EXPECT_EQ(RunHook(c.hook, c.label, args, &panel), c.answer) << c.hook << " " << c.label;
        const std::vector<std::string> journal = m_install.Journal();
        if (*c.journal) {
            // Compares the whole journal with a single line, so a second plug-in being asked would
            // fail the row too.
            EXPECT_EQ(journal, std::vector<std::string>{c.journal}) << c.hook << " " << c.label;
        } else {
            EXPECT_TRUE(journal.empty()) << c.hook << " " << c.label;
        }
    }
    // A point raised without a context proceeds with the default.
    EXPECT_EQ(InterceptorHelper::execute("BrowserCtrlCreate"), 0);
}
