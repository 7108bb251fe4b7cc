// The main window's menu rules without windows: the cooperation window's
// docking side, the restart hand-over file and the download folder.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "ChangeUser.h"
#include "CooperationPlacement.h"
#include "DownloadFolder.h"
#include "RestartFile.h"

using talvix::restart::ParseCommandValue;
using talvix::restart::ParseRestartFile;

namespace {

// A file that can't be opened gives an empty string, the same as an empty file, so a check for
// expected text also fails when the file is missing.
std::string ReadAll(const wxString& path) {
    std::ifstream in(path.utf8_string());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the old content. The temporary stream is closed at the end of the statement, so the
// text is in the file before the next line reads it.
void WriteAll(const wxString& path, const std::string& text) {
    std::ofstream(path.utf8_string()) << text;
}

// Gives each test its own empty folder. The aliases RestartHandOver and DownloadFolder below reuse
// it, so that each group of tests reports under its own suite name.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/talvix-mainmenu-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_root = pattern;
    }
    void TearDown() override { wxFileName::Rmdir(m_root, wxPATH_RMDIR_RECURSIVE); }
    wxString m_root;
};

}  // namespace

TEST(CooperationPlacement, SideAndPositionTable) {
    // Room on the right means that the main window's x plus both widths fits the display. At x =
    // 100 that is 100 + 225 + 300 = 625 of 1280, so the window docks at 325. At x = 1000 it would
    // be 1525, so it goes left to 1000 - 300 = 700. At x = 500 both sides fit and the last side
    // decides.
    struct Case {
        const char* name;
        wxPoint main;
        bool lastRight;
        bool right;
        wxPoint pos;
    };
    // Display 1280 wide, main window 225 x 600, cooperation window 300 x 500.
    const Case cases[] = {
        {"room on the right stays right", {100, 50}, true, true, {325, 50}},
        {"no room right, room left goes left", {1000, 50}, true, false, {700, 50}},
        {"near the left edge after left docking goes right", {100, 50}, false, true, {325, 50}},
        {"room on both after left docking stays left", {500, 50}, false, false, {200, 50}},
        {"above the screen, a shorter window keeps the main window's top", {500, -580}, true, true, {725, -580}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        talvix::shell::CooperationInput in;
        in.displayWidth = 1280;
        in.mainPos = c.main;
        in.mainSize = wxSize(225, 600);
        in.cooperationSize = wxSize(300, 500);
        in.lastRight = c.lastRight;
        const auto place = talvix::shell::ComputeCooperationPlace(in);
        EXPECT_EQ(c.right, place.right);
        EXPECT_EQ(c.pos, place.pos);
    }
    // No room on either side: the side of the last docking.
    talvix::shell::CooperationInput narrow;
    // Neither side fits here: the right needs 150 + 225 + 300 = 675 of 500, and the left would
    // start at 150 - 300 = -150.
    narrow.displayWidth = 500;
    narrow.mainPos = wxPoint(150, -100);
    narrow.mainSize = wxSize(225, 300);
    narrow.cooperationSize = wxSize(300, 500);
    for (const bool last : {true, false}) {
        narrow.lastRight = last;
        const auto place = talvix::shell::ComputeCooperationPlace(narrow);
        EXPECT_EQ(last, place.right);
        EXPECT_EQ(last ? 375 : -150, place.pos.x);
        // A cooperation window taller than the main one lines up with its bottom edge when the
        // main window is above the screen: the main window ends at -100 + 300 = 200, so the top is
        // 200 - 500 = -300.
        EXPECT_EQ(-100 - 500 + 300, place.pos.y);
    }
}

TEST(RestartFile, CommandValueTable) {
    struct Case {
        const char* value;
        long pid;  // 0: refused
        const char* program;
    };
    // An accepted value is a positive process number, at least one blank and an absolute path in
    // double quotes, with nothing after the closing quote. 99999999999 would fit a 64-bit long, so
    // its refusal needs a narrower limit on the number.
    const Case cases[] = {
        {"4120 \"/usr/bin/talvix\"", 4120, "/usr/bin/talvix"},
        {"7   \"/opt/with space/talvix\"", 7, "/opt/with space/talvix"},
        {"4120 \"relative/talvix\"", 0, ""},
        {"0 \"/usr/bin/talvix\"", 0, ""},
        {"-5 \"/usr/bin/talvix\"", 0, ""},
        {"99999999999 \"/usr/bin/talvix\"", 0, ""},
        {"4120\"/usr/bin/talvix\"", 0, ""},
        {"4120 /usr/bin/talvix", 0, ""},
        {"4120 \"/usr/bin/talvix\" --evil", 0, ""},
        {"4120 \"/usr/bin/talvix", 0, ""},
        {"4120 \"\"", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const auto parsed = ParseCommandValue(c.value);
        // Refused rows end here, because there is no parsed value to look into.
        if (c.pid == 0) {
            EXPECT_FALSE(parsed);
            continue;
        }
        ASSERT_TRUE(parsed);
        EXPECT_EQ(c.pid, parsed->pid);
        EXPECT_EQ(c.program, parsed->program);
    }
}

TEST(RestartFile, FileTable) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    };
    // The accepted rows all give 12 and /bin/t. The second one also holds a command in [other],
    // which must not win. The last row is the plain one plus a long run of semicolons, so only its
    // length can get it refused.
    const Case cases[] = {
        {"plain", "[restart]\ncommand=12 \"/bin/t\"\n", true},
        {"spaces, CRLF, other keys and sections", "; note\r\n[other]\r\ncommand=1 \"/bad\"\r\n[ restart ]\r\nx=1\r\ncommand = 12 \"/bin/t\"\r\n", true},
        {"escaped quotes as the ini writer quotes them", "[restart]\ncommand=\"12 \\\"/bin/t\\\"\"\n", true},
        {"key in another section", "[other]\ncommand=12 \"/bin/t\"\n", false},
        {"no key", "[restart]\n", false},
        {"broken section line", "[restart\ncommand=12 \"/bin/t\"\n", false},
        {"empty", "", false},
        {"too long", "[restart]\ncommand=12 \"/bin/t\"\n" + std::string(talvix::restart::kMaxRestartFileSize, ';'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = ParseRestartFile(c.text);
        EXPECT_EQ(c.ok, parsed.has_value());
        // EXPECT_EQ lets the test go on after a mismatch, so the value is tested again before it
        // is used.
        if (c.ok && parsed) {
            EXPECT_EQ(12, parsed->pid);
            EXPECT_EQ("/bin/t", parsed->program);
        }
    }
}

using RestartHandOver = TempFolder;

TEST_F(RestartHandOver, WritesTheKeySeededAndKeepsOtherKeys) {
    const wxString ini = m_root + "/app/restart.ini";
    const wxString seed = m_root + "/restart.ini";
    const wxString program = m_root + "/talvix-restart";
    // The folder of the ini file is made first, while the ini file itself is missing, so that the
    // call has to start it from the seed.
    wxFileName::Mkdir(m_root + "/app", 0700);
    WriteAll(seed, "[restart]\nnote=kept\n[other]\nkey=value\n");
    WriteAll(program, "#!/bin/sh\n");
    ASSERT_TRUE(talvix::shell::WriteRestartHandOver(ini, seed, program, 4120, "/opt/my talvix/talvix"));
    const std::string text = ReadAll(ini);
    EXPECT_NE(std::string::npos, text.find("note=kept"));
    EXPECT_NE(std::string::npos, text.find("key=value"));
    const auto parsed = ParseRestartFile(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(4120, parsed->pid);
    EXPECT_EQ("/opt/my talvix/talvix", parsed->program);
    // The quotes keep a path with a blank in one piece when the value is parsed again.
    EXPECT_EQ("4120 \"/opt/my talvix/talvix\"", talvix::shell::RestartCommandValue(4120, "/opt/my talvix/talvix"));
    // The seed is not copied over an existing file, and the seed is never written.
    WriteAll(seed, "[restart]\nnote=changed\n");
    ASSERT_TRUE(talvix::shell::WriteRestartHandOver(ini, seed, program, 77, "/bin/t"));
    EXPECT_NE(std::string::npos, ReadAll(ini).find("note=kept"));
    EXPECT_EQ(77, ParseRestartFile(ReadAll(ini))->pid);
    EXPECT_EQ("[restart]\nnote=changed\n", ReadAll(seed));
}

// The two steps are separate: seeding happens even when the restart program is missing, but then
// the call returns false and adds no command, so the parser finds nothing to run.
TEST_F(RestartHandOver, WithoutTheRestartProgramNoKeyIsWritten) {
    const wxString ini = m_root + "/restart.ini";
    const wxString seed = m_root + "/seed.ini";
    WriteAll(seed, "[restart]\nnote=kept\n");
    EXPECT_FALSE(talvix::shell::WriteRestartHandOver(ini, seed, m_root + "/missing-restart", 1, "/bin/t"));
    EXPECT_EQ("[restart]\nnote=kept\n", ReadAll(ini));  // seeded all the same
    EXPECT_FALSE(ParseRestartFile(ReadAll(ini)));
}

using DownloadFolder = TempFolder;

TEST_F(DownloadFolder, RelativeFolderIsCreatedPrivateUnderTheApplicationFolder) {
    const wxString path = talvix::shell::PrepareDownloadFolder("files/received", m_root);
    EXPECT_EQ(m_root + "/files/received", path);
    struct stat st {};
    // The mode checks below mean nothing unless stat succeeded, so a failure stops the test here.
    ASSERT_EQ(0, ::stat(path.utf8_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file type bits and leaves the permissions, which must be for the owner
    // only.
    EXPECT_EQ(0700u, st.st_mode & 0777);
    // An absolute one stays where it is; one that cannot be made gives nothing.
    EXPECT_EQ(m_root, talvix::shell::PrepareDownloadFolder(m_root, "/elsewhere"));
    // A plain file stands where a parent folder is needed, so the folder below it can't be
    // created.
    WriteAll(m_root + "/plain", "x");
    EXPECT_EQ("", talvix::shell::PrepareDownloadFolder("plain/sub", m_root));
    EXPECT_EQ("", talvix::shell::PrepareDownloadFolder("", m_root));
}
