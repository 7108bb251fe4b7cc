// Registration switches, activation files and connection points: no bus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <glib.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/textfile.h>

#include <ConnectionPoint.h>

#include "AutomationSwitches.h"
#include "ServiceFiles.h"

using talvix::automation::FindOneOf;
using talvix::automation::FindRegistrationSwitch;
using talvix::automation::QuoteForExec;
using talvix::automation::RegistrationSwitch;

// With "ab/c-d" the slash at index 2 gives text + 3, and the search from there finds the dash at
// index 4 and gives text + 5. Position in the text decides, not order in the set: "-" is listed
// first, but "/" is found first. The result can be passed straight back in to go on searching,
// until null says there is no further match.
TEST(AutomationSwitches, FindOneOfAnswersThePositionAfterTheFirstMatch) {
    const wxChar* text = wxT("ab/c-d");
    EXPECT_EQ(FindOneOf(text, wxT("-/")), text + 3);
    EXPECT_EQ(FindOneOf(text + 3, wxT("-/")), text + 5);
    EXPECT_EQ(FindOneOf(text + 5, wxT("-/")), nullptr);
    // Null and empty text are both accepted and give null, so a caller's loop needs no check of
    // its own.
    EXPECT_EQ(FindOneOf(nullptr, wxT("-/")), nullptr);
    EXPECT_EQ(FindOneOf(wxT(""), wxT("-/")), nullptr);
}

// The switch must be the last thing on the line, with either prefix and in any letter case. Even
// one trailing space makes it None.
TEST(AutomationSwitches, OnlyASwitchEndingTheLineCounts) {
    struct Case {
        const char* line;
        RegistrationSwitch expected;
    };
    // The "my-apps" paths contain a dash before the real switch, so a search that gave up after
    // its first match would miss it.
    const Case cases[] = {
        {"talvix /RegServer", RegistrationSwitch::Register},
        {"talvix -RegServer", RegistrationSwitch::Register},
        {"talvix -regserver", RegistrationSwitch::Register},
        {"talvix /REGSERVER", RegistrationSwitch::Register},
        {"talvix -UnregServer", RegistrationSwitch::Unregister},
        {"talvix /unregserver", RegistrationSwitch::Unregister},
        {"/opt/my-apps/talvix -UnregServer", RegistrationSwitch::Unregister},
        {"/opt/my-apps/talvix /RegServer", RegistrationSwitch::Register},
        {"talvix /RegServer /Embedding", RegistrationSwitch::None},
        {"talvix -RegServer extra", RegistrationSwitch::None},
        {"talvix RegServer", RegistrationSwitch::None},
        {"talvix -RegServer ", RegistrationSwitch::None},
        {"talvix", RegistrationSwitch::None},
        {"", RegistrationSwitch::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindRegistrationSwitch(wxString::FromUTF8(c.line)), c.expected) << c.line;
    }
}

// The whole argument has to match, whatever its letter case, and the search starts after args[0].
// "-Embeddings" fails for its extra letter and "Embedding" for its missing prefix.
TEST(AutomationSwitches, TheEmbeddingSwitchIsAnArgumentOfItsOwn) {
    struct Case {
        std::vector<const char*> args;
        bool started;
    };
    const Case cases[] = {
        {{"talvix", "-Embedding"}, true},
        {{"talvix", "/embedding"}, true},
        {{"talvix", "-x", "-EMBEDDING"}, true},
        {{"/opt/-Embedding"}, false},  // the program itself is no argument
        {{"talvix", "-Embeddings"}, false},
        {{"talvix", "Embedding"}, false},
        {{"talvix"}, false},
    };
    for (const Case& c : cases) {
        wxArrayString args;
        for (const char* a : c.args) args.Add(a);
        EXPECT_EQ(talvix::automation::HasEmbeddingSwitch(args), c.started) << wxJoin(args, ' ');
    }
}

TEST(AutomationSwitches, ArgumentsJoinWithSpaces) {
    // Arguments are joined without quoting, so the space in "a b" looks like a separator
    // afterwards. The line serves for finding a switch at its end and cannot be split back into
    // the same arguments.
    const char* argv[] = {"/opt/a b/talvix", "-x", "-RegServer"};
    EXPECT_EQ(talvix::automation::JoinCommandLine(3, argv), "/opt/a b/talvix -x -RegServer");
    // A switch that is not the last argument does not count, even joined.
    const char* later[] = {"talvix", "-RegServer", "x"};
    EXPECT_EQ(FindRegistrationSwitch(talvix::automation::JoinCommandLine(3, later)), RegistrationSwitch::None);
}

TEST(AutomationServiceFiles, ExecQuotingSurvivesTheShellRules) {
    // The samples cover a space, both kinds of quote, a backslash, and characters a shell would
    // expand or treat as operators.
    const char* paths[] = {"/usr/bin/talvix",   "/opt/my apps/talvix", "/opt/it's/talvix",
                           "/opt/\"q\"/talvix", "/opt/back\\slash",    "/opt/$HOME/`x`/%s;&|"};
    for (const char* path : paths) {
        const wxString quoted = QuoteForExec(wxString::FromUTF8(path));
        gchar** argv = nullptr;
        gint argc = 0;
        // GLib undoes shell quoting without running or expanding anything, so a correct quote
        // comes back as exactly one argument equal to the path.
        ASSERT_TRUE(g_shell_parse_argv(quoted.utf8_str(), &argc, &argv, nullptr)) << quoted;
        EXPECT_EQ(argc, 1) << quoted;
        EXPECT_STREQ(argv[0], path);
        // GLib allocated the array and its strings, and this frees both.
        g_strfreev(argv);
    }
}

// Points XDG_DATA_HOME at a temporary folder, so the cases write and remove files there and not in
// the user's own data folder. TearDown unsets the variable because later cases run in the same
// process.
class AutomationServiceFilesOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/talvix-automation-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        setenv("XDG_DATA_HOME", pattern, 1);
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        wxFileName::Rmdir(m_folder, wxPATH_RMDIR_RECURSIVE);
    }
    wxString m_folder;
};

TEST_F(AutomationServiceFilesOnDisk, WriteThenRemoveBothFiles) {
    wxString error;
    ASSERT_TRUE(talvix::automation::WriteServiceFiles("/opt/my apps/talvix", &error)) << error;
    EXPECT_EQ(talvix::automation::ServiceFilePath(), m_folder + "/dbus-1/services/org.talvix.Client.service");
    // The order of the lines is checked as well as their content. The quotes in Exec keep "/opt/my
    // apps/talvix" together as one program name.
    wxTextFile service(talvix::automation::ServiceFilePath());
    ASSERT_TRUE(service.Open());
    EXPECT_EQ(service.GetLine(0), "[D-BUS Service]");
    EXPECT_EQ(service.GetLine(1), "Name=org.talvix.Client");
    // The bus starts the client for a caller: no start-up tip then.
    EXPECT_EQ(service.GetLine(2), "Exec='/opt/my apps/talvix' -Embedding");
    ASSERT_TRUE(wxFileExists(talvix::automation::InterfaceFilePath()));

    // Both files are known to exist at this point, so their absence afterwards is the work of the
    // removal.
    ASSERT_TRUE(talvix::automation::RemoveServiceFiles(&error)) << error;
    EXPECT_FALSE(wxFileExists(talvix::automation::ServiceFilePath()));
    EXPECT_FALSE(wxFileExists(talvix::automation::InterfaceFilePath()));
    // Removing what is not there is no failure.
    EXPECT_TRUE(talvix::automation::RemoveServiceFiles(&error));
}

TEST_F(AutomationServiceFilesOnDisk, APathWithALineBreakIsRefused) {
    wxString error;
    // The service file is read line by line, so this path would end its Exec line early and add a
    // second one. The call must fail with an error text and leave no service file.
    EXPECT_FALSE(talvix::automation::WriteServiceFiles("/opt/a\nExec=/bin/evil", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(wxFileExists(talvix::automation::ServiceFilePath()));
}

namespace {

// The list behind calls belongs to the test and has to outlive the sink. An empty during means the
// sink does nothing more when fired, so it is tested before the call.
struct Sink {
    std::vector<int>* calls;
    int id;
    std::function<void()> during;
};

}  // namespace

TEST(ConnectionPoint, ASinkUnadvisingDuringFireSparesTheNext) {
    comlite::ConnectionPoint<Sink> point;
    std::vector<int> calls;
    // Declared before the first sink because that sink's callback captures it by reference. It
    // gets its value from the second Advise, and the callback reads it later, during Fire.
    std::uint32_t second = 0;
    const std::uint32_t first = point.Advise(std::make_shared<Sink>(Sink{&calls, 1, [&] {
        point.Unadvise(first);
        point.Unadvise(second);
    }}));
    second = point.Advise(std::make_shared<Sink>(Sink{&calls, 2, {}}));
    point.Advise(std::make_shared<Sink>(Sink{&calls, 3, {}}));
    EXPECT_NE(first, second);

    // Sink 1 removes itself and sink 2 while the firing is under way.
    point.Fire([](Sink& sink) {
        sink.calls->push_back(sink.id);
        if (sink.during) sink.during();
    });
    // The firing that was under way reaches every sink it started with.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    // Three sinks less the two removed leaves one. Removing the first again answers false, as its
    // id is no longer known.
    EXPECT_EQ(point.Count(), 1u);
    EXPECT_FALSE(point.Unadvise(first));

    calls.clear();
    // The removals take effect from the next firing on, which reaches sink 3 alone.
    point.Fire([](Sink& sink) { sink.calls->push_back(sink.id); });
    EXPECT_EQ(calls, (std::vector<int>{3}));
}
