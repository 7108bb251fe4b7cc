// The process-state table and the single-sign-on hand-off: real files in a
// private temporary home and runtime folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <wx/ffile.h>
#include <wx/filename.h>

#include "ProcessStateTable.h"
#include "SingleSignOnFile.h"
#include "capability_skip.h"
#include "wxIniFileEx.h"

namespace {

// Gives each case its own root folder, which the code under test finds through TALVIX_HOME and
// XDG_RUNTIME_DIR. The environment and the object behind OpenSslConfig outlive a case, so SetUp
// has to set them anew.
class StateFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/talvix-state-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        const wxString run = m_root + "/run";
        ASSERT_EQ(::mkdir(run.fn_str(), 0700), 0);
        ::setenv("TALVIX_HOME", (m_root + "/home").utf8_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", run.utf8_str(), 1);
        OpenSslConfig(true);  // forget what an earlier case left in the process-wide object
    }
    void TearDown() override { wxFileName::Rmdir(m_root, wxPATH_RMDIR_RECURSIVE); }

    // WriteFile makes no folders, so a case that writes the table by hand relies on this call
    // having made home/config.
    static wxString TablePath() { return OpenAppStateFile(); }

    // Unlinks first, because open would follow a symlink or wait on a FIFO left at the path. The
    // closing chmod is needed since the umask trims the mode given to open: 0666 under umask 022
    // would become 0644. A failed ASSERT here ends this helper and not the calling case.
    static void WriteFile(const wxString& path, const std::string& text, int mode = 0600) {
        ::unlink(path.fn_str());
        const int fd = ::open(path.fn_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
        ::chmod(path.fn_str(), mode);
    }

    // Tells a replaced file from an untouched one, as a save that puts a new file in place changes
    // the inode. 0 means the path could not be examined.
    static ino_t InodeOf(const wxString& path) {
        struct stat st {};
        return ::lstat(path.fn_str(), &st) == 0 ? st.st_ino : 0;
    }

    wxString m_root;
};

const wxString kTable = "TALVIX_CONFIG";

}  // namespace

TEST_F(StateFiles, StartStopAndDeleteFollowTheProcessId) {
    const unsigned long self = static_cast<unsigned long>(::getpid());
    EXPECT_EQ(TablePath(), m_root + "/home/config/TalvixConfig.ini");

    // For start and stop, 0 stands for the calling process, so the entry appears under its own id.
    // GetAppState makes no such translation.
    SetAppStart(0);
    EXPECT_EQ(GetAppState(self), 1);
    EXPECT_EQ(GetAppState(0), 0) << "0 is read as the key \"0\", which nobody writes";
    SetAppStart(4242);
    SetAppStop(0);
    EXPECT_EQ(GetAppState(self), 0);
    {
        wxIniFileEx table(TablePath());
        // A stopped process keeps its key with the value 0. GetAppState answers 0 for a missing
        // key too, so the file itself is read to tell the two apart.
        EXPECT_EQ(table.GetString(kTable, wxString::Format("%lu", self)), "0");
    }
    DeleteAppState(4242);
    EXPECT_EQ(GetAppState(4242), 0);
    wxIniFileEx table(TablePath());
    EXPECT_FALSE(table.HasKey(kTable, "4242"));
    EXPECT_TRUE(table.HasKey(kTable, wxString::Format("%lu", self)));
}

TEST_F(StateFiles, ClearStopStateRemovesOnlyExactZeros) {
    // The comparison is on text, not on numbers: 12 and 15 hold exactly "0" and go, while 13 holds
    // "00" and stays.
    WriteFile(TablePath(), "[TALVIX_CONFIG]\n11=1\n12=0\n13=00\n14=2\n15=0\n");
    ClearAppStopState();
    wxIniFileEx table(TablePath());
    std::vector<wxString> kept;
    for (const auto& item : table.GetSectionItem(kTable)) kept.push_back(item.first);
    EXPECT_EQ(kept, (std::vector<wxString>{"11", "13", "14"}));

    // Nothing stopped: the file is not rewritten (the save would replace it).
    const ino_t before = InodeOf(TablePath());
    ClearAppStopState();
    EXPECT_EQ(InodeOf(TablePath()), before);
}

TEST_F(StateFiles, ClearStateRemovesTheTableEvenWhenThereWasNone) {
    ClearAppState();
    // The path is spelled out instead of asked from TablePath(), so that the check does not call
    // the code under test.
    EXPECT_FALSE(wxFileName::FileExists(m_root + "/home/config/TalvixConfig.ini"));
    SetAppStart(7);
    ClearAppState();
    EXPECT_FALSE(wxFileName::FileExists(m_root + "/home/config/TalvixConfig.ini"));
    EXPECT_EQ(GetAppState(7), 0);
}

TEST_F(StateFiles, TwoProcessesWritingAtOnceLoseNoKey) {
    // The writers' keys do not overlap: 100000 to 100039 for the first, 101000 to 101039 for the
    // second. A missing key therefore means that one process saved over the other's change.
    constexpr unsigned long kPerWriter = 40;
    std::vector<pid_t> writers;
    for (unsigned long w = 0; w < 2; ++w) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must leave through _exit: returning would run TearDown and delete the folder
        // the other processes still use.
        if (child == 0) {
            for (unsigned long i = 0; i < kPerWriter; ++i) SetAppStart(100000 + w * 1000 + i);
            ::_exit(0);
        }
        writers.push_back(child);
    }
    // Both writers must have ended before the table is read. WIFEXITED also rules out a child
    // killed by a signal.
    for (pid_t child : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (unsigned long w = 0; w < 2; ++w)
        for (unsigned long i = 0; i < kPerWriter; ++i)
            EXPECT_EQ(GetAppState(100000 + w * 1000 + i), 1) << w << "/" << i;
}

TEST_F(StateFiles, HandOffIsWrittenPrivatelyAndReadBack) {
    SetSslUserName("alice");
    SetSslSessionKey("k-1");
    SetSslServerIp("10.0.0.5");
    SetSslServerPort("5222");
    SaveSslConfig(wxEmptyString);

    ASSERT_EQ(SslConfigPath(), m_root + "/run/talvix/SSLConfig.ini");
    struct stat st {};
    ASSERT_EQ(::lstat(SslConfigPath().fn_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(GetSslUserName(), "alice");
    EXPECT_EQ(GetSslSessionKey(), "k-1");
    EXPECT_EQ(GetSslServerIp(), "10.0.0.5");
    EXPECT_EQ(GetSslServerPort(), "5222");
}

TEST_F(StateFiles, PlantedHandOffFilesReadAsEmpty) {
    // The content is well formed, so an empty answer comes from refusing the file and not from
    // failing to parse it.
    const std::string valid = "[ssl]\nusername=mallory\nsessionkey=planted\n";
    const wxString elsewhere = m_root + "/elsewhere.ini";
    WriteFile(elsewhere, valid);
    enum class Kind { Symlink, Fifo, SharedWritable, OtherOwner };
    struct Case {
        Kind kind;
        const char* name;
    };
    const Case cases[] = {{Kind::Symlink, "symlink"},
                          {Kind::Fifo, "fifo"},
                          {Kind::SharedWritable, "mode 0666"},
                          {Kind::OtherOwner, "other owner"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = SslConfigPath();
        ASSERT_FALSE(path.empty());
        ::unlink(path.fn_str());
        switch (c.kind) {
            case Kind::Symlink:
                ASSERT_EQ(::symlink(elsewhere.fn_str(), path.fn_str()), 0);
                break;
            case Kind::Fifo:
                // Opening a FIFO for reading normally blocks until a writer comes, so a careless
                // reader would hang here.
                ASSERT_EQ(::mkfifo(path.fn_str(), 0600), 0);
                break;
            case Kind::SharedWritable:
                WriteFile(path, valid, 0666);
                break;
            case Kind::OtherOwner:
                // Only root can give a file away; this case comes last, so the
                // others have run when it skips.
                if (::geteuid() != 0) TALVIX_SKIP_WITHOUT_CAPABILITY("root, to give a file to another user");
                WriteFile(path, valid);
                ASSERT_EQ(::chown(path.fn_str(), 65534, 65534), 0);
                break;
        }
        // From the second pass on, this process has already saved "alice". An empty answer then
        // also shows that the getters look at the file again and do not repeat what was set
        // earlier.
        EXPECT_EQ(GetSslUserName(), "");
        EXPECT_EQ(GetSslSessionKey(), "");

        // Saving replaces the planted file with our own and leaves its target alone.
        SetSslUserName("alice");
        SaveSslConfig(wxEmptyString);
        struct stat st {};
        // lstat looks at the path itself, so a symlink still in place would fail the regular file
        // check.
        ASSERT_EQ(::lstat(path.fn_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, ::getuid());
        EXPECT_EQ(GetSslUserName(), "alice");
        // Just the user name was set, so a key here would have been carried over from the planted
        // file.
        EXPECT_EQ(GetSslSessionKey(), "");
        wxIniFileEx target(elsewhere);
        EXPECT_EQ(target.GetString("ssl", "username"), "mallory");
    }
}

TEST_F(StateFiles, GarbageAndLongLinesDoNoHarm) {
    std::string garbage = "\x01\xff[ssl\n=\n[[]]\nusername\n";
    garbage += "x=" + std::string(1 << 20, 'a') + "\n";
    // The explicit length keeps the three NUL bytes; without it the string would end at the first
    // one and be empty.
    garbage += std::string("\0\0\0", 3) + "\n[ssl]\nserverport=5223\n";
    WriteFile(SslConfigPath(), garbage);
    // The stray "username" line has no value and stands outside a proper [ssl] section, so it
    // gives no name, yet the section after the junk is still read.
    EXPECT_EQ(GetSslUserName(), "");
    EXPECT_EQ(GetSslServerPort(), "5223");
    SetSslUserName("bob");
    SaveSslConfig(wxEmptyString);
    EXPECT_EQ(GetSslUserName(), "bob");
}

TEST_F(StateFiles, MemoryOnlyKeepsTheSessionKeyOutOfTheFile) {
    // The switch lasts for the life of the process: check it in a child.
    const wxString path = SslConfigPath();
    // The block runs in a child process and reports through its exit code. It needs both halves:
    // saving creates no file, and a file put there afterwards does not override the values in
    // memory.
    EXPECT_EXIT(
        {
            SetSslConfigInMemory(true);
            SetSslUserName("bob");
            SetSslSessionKey("secret");
            SaveSslConfig(wxEmptyString);
            bool ok = !wxFileName::FileExists(path);
            WriteFile(path, "[ssl]\nusername=eve\nsessionkey=other\n");
            ok = ok && GetSslUserName() == "bob" && GetSslSessionKey() == "secret";
            // Ends without the exit handlers: wx, set up by the parent, is
            // never cleaned up in the child, and the leak check would take
            // what it still holds for leaks of this code.
            ::_exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
