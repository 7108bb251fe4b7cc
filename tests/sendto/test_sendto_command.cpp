// talvix-sendto as the file managers run it: a real process, a private
// session bus, the store in a temporary application folder.
#include "HandOff.h"
#include "HandOffListener.h"
#include "RegistryStore.h"
#include "sendto_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <string>
#include <vector>

#include <glib.h>
#include <sys/wait.h>

namespace {

using talvix::shellverb::HandOffListener;

const std::string kSendTo = TALVIX_SENDTO_PROGRAM;

// Passes the arguments exactly as given, options included, so a test can also check how the
// command parses them.
ProgramResult SendTo(const std::vector<std::string>& files, const std::string& folder = std::string(),
                     const std::vector<std::string>& env = {})
{
    std::vector<std::string> argv{kSendTo};
    argv.insert(argv.end(), files.begin(), files.end());
    return RunProgram(argv, folder, env);
}

std::string StoredList()
{
    std::string list;
    talvix::ReadRegistryValue(talvix::kTalvixRegistryKey, "ExtMenuFileList", &list);
    return list;
}

// Relative names are resolved against the folder the command runs in, while "/second" is kept as
// it is. The single path value holds the first file only.
TEST(SendToCommand, HandsOverEveryFileMadeAbsolute)
{
    SendToHome home;
    const ProgramResult run = SendTo({"first file", "/second", "third"}, home.Root());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(StoredPath(), home.Root() + "/first file");
    // Spaces separate the list's entries, so a space inside a name has to be written as %20. The
    // path value above keeps its plain space.
    EXPECT_EQ(StoredList(), "file://" + home.Root() + "/first%20file file:///second file://" + home.Root() + "/third");
    std::string clickId;
    ASSERT_TRUE(talvix::ReadRegistryValue(talvix::kTalvixRegistryKey, "ExtMenuClickId", &clickId));
    EXPECT_EQ(clickId, "3");
    EXPECT_EQ(PhoneTempHome::Mode(talvix::RegistryStorePath()), 0600);

    // The query prints the click id and the first path, but not the file list.
    const ProgramResult query = RunProgram({kSendTo, "--query"});
    ASSERT_EQ(query.exitCode, 0);
    EXPECT_EQ(query.out, "ExtMenuClickId=3\nExtMenuFilePath=" + home.Root() + "/first file\n");
}

TEST(SendToCommand, AfterTheEndOfOptionsEveryArgumentIsAFile)
{
    SendToHome home;
    // The first "--" ends the options. What follows is taken as names, so "--query" and the second
    // "--" become files in the home folder.
    const ProgramResult run = SendTo({"--", "--query", "--"}, home.Root());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "") << "no query";
    EXPECT_EQ(StoredPath(), home.Root() + "/--query");
    EXPECT_EQ(StoredList(), "file://" + home.Root() + "/--query file://" + home.Root() + "/--");
    EXPECT_EQ(SendTo({"--"}).exitCode, 2) << "no file";
}

// The store is filled first, so an unchanged text proves that a refused call neither wrote nor
// cleared anything.
TEST(SendToCommand, BadArgumentsLeaveTheStoreAlone)
{
    SendToHome home;
    ASSERT_EQ(SendTo({"/kept"}).exitCode, 0);
    const std::string before = StoreText();
    // In order: no argument, an empty name, a path longer than PATH_MAX, the two line break
    // characters, and bytes that are not valid UTF-8. The store keeps one value per line, so a raw
    // line break in a path would split its entry.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {""},
        {"/tmp/" + std::string(PATH_MAX, 'a')},
        {"/tmp/a\nb"},
        {"/tmp/a\rb"},
        {"/tmp/\xff\xfe"},
        {"/tmp/good", "/tmp/a\nb"},  // one bad file refuses the hand-off
    };
    for (const auto& files : cases) {
        const ProgramResult run = SendTo(files);
        EXPECT_EQ(run.exitCode, 2) << (files.empty() ? "(none)" : files.front());
        EXPECT_NE(run.err.find("talvix-sendto:"), std::string::npos);
        EXPECT_EQ(StoreText(), before);
    }
}

// Storing the values is what decides the exit code: with nobody to notify, the command still exits
// with 0. In the second run the empty bus address unsets that variable, and the runtime folder is
// moved to the test's home.
TEST(SendToCommand, WithoutClientOrBusTheValuesStay)
{
    SendToHome home;
    // No owner of the name on this bus: nothing is started, the values stay.
    ProgramResult run = SendTo({"/srv/report.pdf"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(StoredPath(), "/srv/report.pdf");
    // No bus at all: the address rule finds none and none is launched.
    run = SendTo({"/srv/other.pdf"}, std::string(),
                 {"DBUS_SESSION_BUS_ADDRESS=", "XDG_RUNTIME_DIR=" + home.Root()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(StoredPath(), "/srv/other.pdf");
}

TEST(SendToCommand, AStoreFailureExitsOne)
{
    SendToHome home;
    PhoneTempHome::WriteFile(home.Root() + "/plain", "a file, not a folder");
    // A regular file stands where a parent folder is needed, so the application folder cannot be
    // created, whatever rights the user has. Exit code 1 keeps this apart from the 2 for bad
    // arguments.
    const ProgramResult run = SendTo({"/srv/x"}, std::string(), {"TALVIX_HOME=" + home.Root() + "/plain/home"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.err.empty());
}

TEST(SendToCommand, TwoRunsAtOnceLeaveAWholeFile)
{
    SendToHome home;
    const std::vector<std::string> paths = {"/srv/one", "/srv/two"};
    std::vector<GPid> children;
    for (const auto& path : paths) {
        gchar* argv[] = {const_cast<gchar*>(kSendTo.c_str()), const_cast<gchar*>(path.c_str()), nullptr};
        GPid pid = 0;
        // Starting both before waiting for either lets their writes overlap. They inherit this
        // process's environment and so share one store. Without the flag GLib would reap the
        // children itself, and waitpid could not fetch their status.
        ASSERT_TRUE(g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid,
                                  nullptr));
        children.push_back(pid);
    }
    for (GPid pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Each value whole, from one run or the other.
    const std::string text = StoreText();
    const std::string key = "[HKEY_LOCAL_MACHINE\\Software\\Talvix]\nExtMenuClickId=3\nExtMenuFilePath=";
    ASSERT_EQ(text.rfind(key, 0), 0u) << text;
    EXPECT_TRUE(StoredPath() == "/srv/one" || StoredPath() == "/srv/two") << text;
    EXPECT_TRUE(StoredList() == "file:///srv/one" || StoredList() == "file:///srv/two") << text;
    // Four line ends: the key, the click id, the path and the list. A line left over or repeated
    // by the other run would change the count.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
}

TEST(SendToCommand, NotifiesTheOwnerOfTheHandOffName)
{
    SendToHome home;
    // This thread is blocked inside SendTo while the command waits for its answer, so the callback
    // has to run on another thread; hence the atomic counter.
    std::atomic<int> notices{0};
    HandOffListener listener([&] { ++notices; });
    std::string error;
    ASSERT_TRUE(listener.Start(&error)) << error;
    // The command returns only after the listener answered.
    ASSERT_EQ(SendTo({"/srv/sent.txt"}).exitCode, 0);
    EXPECT_EQ(notices.load(), 1);
    EXPECT_EQ(StoredPath(), "/srv/sent.txt");

    // While owned, a second listener cannot take the name; after Stop it can.
    HandOffListener second([] {});
    // A refused Start leaves the listener usable: the same object starts once the name is free.
    EXPECT_FALSE(second.Start(&error));
    listener.Stop();
    ASSERT_TRUE(second.Start(&error)) << error;
    second.Stop();
    // With both listeners stopped the command still succeeds, and the count stays at 1 because the
    // first callback is no longer reached.
    ASSERT_EQ(SendTo({"/srv/later.txt"}).exitCode, 0);
    EXPECT_EQ(notices.load(), 1);
}

}  // namespace
