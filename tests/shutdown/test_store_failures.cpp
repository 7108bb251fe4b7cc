// The real client's message records on a file system of their own (a small
// tmpfs, or an ext4 image that turns read-only on an error as a home with
// errors=remount-ro does) in the test's private mount namespace, failing for
// real: read-only at the start, full during a burst of chat and room lines
// and the user's own lines, turned read-only by an error while running.
// Nothing that was not stored is acknowledged: once the records work again
// every line a colleague sent is stored once (after a restart too), and each
// line the user sent is recorded, or the user was told it was not.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "ChatConfig.h"
#include "DaxRecordManager.h"
#include "StoreFaultBar.h"
#include "bare_xmpp_client.h"
#include "capability_skip.h"
#include "quit_process_fixture.h"

using talvix::test::BareXmppClient;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpUntil;
using namespace talvix::test::quit;

namespace {

constexpr const char* kRoom = "group_records@conference.localhost";

enum class Failure {
    ReadOnlyAtStart,    // the folder is read-only when the client signs in
    FullWhileRunning,   // the disk fills during a burst
    ErrorWhileRunning,  // the file system meets an error and takes no more writes
    RemovedWhileRunning,  // the records' files are deleted under the running client
};

struct StoreFailureCase {
    const char* name;
    Failure failure;
    const char* why;  // what the client's log names as the fault
};

const StoreFailureCase kCases[] = {
    {"ReadOnlyAtStart", Failure::ReadOnlyAtStart, "(read-only)"},
    {"FullDuringBurst", Failure::FullWhileRunning, "(disk full)"},
    {"ReadOnlyWhileRunning", Failure::ErrorWhileRunning, "(write failed)"},
    {"RemovedWhileRunning", Failure::RemovedWhileRunning, "(write failed)"},
};

void PrintTo(const StoreFailureCase& c, std::ostream* out) { *out << c.name; }

int Sh(const std::string& command) { return std::system(command.c_str()); }

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

/// The bodies of the user's own stored lines under `home`, each with its count.
std::map<std::string, int> OwnLines(const std::string& home) {
    std::map<std::string, int> lines;
    wxArrayString stores;
    wxDir::GetAllFiles(home, &stores, "Msg.db");
    for (const wxString& path : stores) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.utf8_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* query = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT body FROM records WHERE outgoing <> 0", -1, &query, nullptr) == SQLITE_OK)
                while (sqlite3_step(query) == SQLITE_ROW)
                    if (const unsigned char* body = sqlite3_column_text(query, 0))
                        ++lines[reinterpret_cast<const char*>(body)];
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
    }
    return lines;
}

/// How often `text` occurs in `output`.
int Occurrences(const std::string& output, const std::string& text) {
    int n = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
    return n;
}

class StoreFailures : public QuitProcess, public ::testing::WithParamInterface<StoreFailureCase> {
protected:
    void SetUp() override {
        if (geteuid() != 0) TALVIX_SKIP_WITHOUT_CAPABILITY("mounting a file system needs root");
        // The mounts below must stay the test's own (it runs under unshare -m).
        if (ReadLink("/proc/self/ns/mnt") == ReadLink("/proc/1/ns/mnt"))
            TALVIX_SKIP_WITHOUT_CAPABILITY("not in a mount namespace of its own");
        QuitProcess::SetUp();
        if (HasFatalFailure()) return;
        m_folder = talGetUserFolder("alice@localhost").ToStdString();
        m_image = m_home + "/records.img";
    }

    void TearDown() override {
        m_client.reset();
        if (!m_folder.empty()) Sh("umount -l " + Quoted(m_folder) + " 2>/dev/null");
        QuitProcess::TearDown();
    }

    void Configure(talvix::test::ProsodyOptions& options) override {
        options.offline = true;
        options.streamManagement = true;
        options.archive = true;
    }

    static std::string ReadLink(const char* path) {
        char buffer[256] = {};
        const ssize_t n = ::readlink(path, buffer, sizeof buffer - 1);
        return n > 0 ? std::string(buffer, n) : std::string();
    }

    /// The user's folder on a file system of its own, as the row starts it.
    ::testing::AssertionResult MountRecords() {
        const std::string folder = Quoted(m_folder);
        int rc = 0;
        switch (GetParam().failure) {
            case Failure::ReadOnlyAtStart:
                rc = Sh("mount -t tmpfs -o ro,size=8m,mode=0700 tmpfs " + folder);
                break;
            case Failure::FullWhileRunning:
            case Failure::RemovedWhileRunning:
                rc = Sh("mount -t tmpfs -o size=24m,mode=0700 tmpfs " + folder);
                break;
            case Failure::ErrorWhileRunning:
                rc = Sh("truncate -s 32M " + Quoted(m_image) + " && mkfs.ext4 -q -F " + Quoted(m_image) +
                        " && mount -o loop,errors=remount-ro " + Quoted(m_image) + " " + folder + " && chmod 0700 " +
                        folder);
                break;
        }
        if (rc != 0) return ::testing::AssertionFailure() << "cannot mount the records' file system: " << rc;
        return ::testing::AssertionSuccess();
    }

    /// The row's failure, while the client runs.
    ::testing::AssertionResult Fail() {
        const std::string folder = Quoted(m_folder);
        switch (GetParam().failure) {
            case Failure::ReadOnlyAtStart:
                return ::testing::AssertionSuccess();
            case Failure::FullWhileRunning:
                // dd ends at the full disk (ENOSPC): its status says nothing.
                Sh("dd if=/dev/zero of=" + Quoted(m_folder + "/filler") + " bs=64k 2>/dev/null");
                break;
            case Failure::ErrorWhileRunning:
                if (Sh("dev=$(basename \"$(findmnt -no SOURCE " + folder + ")\") && echo 1 > /sys/fs/ext4/$dev/trigger_fs_error") != 0)
                    return ::testing::AssertionFailure() << "cannot set off an error of the file system";
                break;
            case Failure::RemovedWhileRunning:
                Sh("rm -f " + Quoted(m_folder) + "/Msg.db*");
                break;
        }
        return ::testing::AssertionSuccess();
    }

    /// The records' file system works again.
    ::testing::AssertionResult Restore() {
        const std::string folder = Quoted(m_folder);
        int rc = 0;
        switch (GetParam().failure) {
            case Failure::ReadOnlyAtStart:
                rc = Sh("mount -o remount,rw " + folder);
                break;
            case Failure::RemovedWhileRunning:
                break;  // the client makes its records anew
            case Failure::FullWhileRunning:
                rc = Sh("rm -f " + Quoted(m_folder + "/filler"));
                break;
            case Failure::ErrorWhileRunning:
                // As after a reboot: the damaged file system checked, and mounted again. A
                // copy of its image: the old one's loop device lingers with its error state.
                Sh("umount -l " + folder);
                rc = Sh("cp --sparse=always " + Quoted(m_image) + " " + Quoted(m_image + ".checked"));
                Sh("e2fsck -fy " + Quoted(m_image + ".checked") + " >/dev/null 2>&1");
                if (rc == 0) rc = Sh("mount -o loop " + Quoted(m_image + ".checked") + " " + folder);
                break;
        }
        if (rc != 0) return ::testing::AssertionFailure() << "cannot restore the records' file system: " << rc;
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult SignIn() {
        std::string answer;
        if (Ctl({"Login", "alice", "-", "0"}, &answer, "secret") != 0)
            return ::testing::AssertionFailure() << "sign-in: " << answer << m_server->Log();
        return ::testing::AssertionSuccess();
    }

    bool SignedIn(bool in) {
        return PumpUntil(
            [&] {
                std::string state;
                return Ctl({"IsLoggedIn"}, &state) == 0 &&
                       state.find(in ? "logged_in=1" : "logged_in=0") != std::string::npos;
            },
            4 * kSlowWaitMs);
    }

    bool BobSeesAlice(BareXmppClient& bob, bool in) {
        const std::string who = std::string(kRoom) + "/alice";
        return !bob.WaitForPresence(
                       [&](const std::string& p) {
                           return p.find(who) != std::string::npos && (p.find("unavailable") == std::string::npos) == in;
                       },
                       4 * kSlowWaitMs)
                    .empty();
    }

    bool Stored(const std::string& body) {
        return PumpUntil([&] { return StoredBodies(m_home).count(body) > 0; }, 4 * kSlowWaitMs);
    }

    std::string m_folder;
    std::string m_image;
};

}  // namespace

TEST_P(StoreFailures, EveryLineIsStoredOnceAndEachOwnLineRecordedOrTold) {
    const StoreFailureCase& c = GetParam();
    const bool atStart = c.failure == Failure::ReadOnlyAtStart;
    ASSERT_TRUE(MountRecords());

    BareXmppClient bob("bob", m_server->Domain(), "secret", "peer", "127.0.0.1", m_server->Port(), m_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    const std::string room = kRoom;
    bob.Send("<presence to='" + room + "/bob'><x xmlns='http://jabber.org/protocol/muc'/></presence>");
    ASSERT_FALSE(bob.WaitForPresence([&](const std::string& p) { return p.find(room + "/bob") != std::string::npos; },
                                     kSlowWaitMs)
                     .empty());
    const auto chat = [&](const std::string& body) {
        bob.Send("<message type='chat' to='alice@localhost'><body>" + body + "</body></message>");
    };
    const auto say = [&](const std::string& body) {
        bob.Send("<message type='groupchat' to='" + room + "'><body>" + body + "</body></message>");
    };

    // Long lines: the records' log outgrows what it holds already, so a full disk fails its writes.
    const std::vector<std::string> chatLines = BurstLines("chat while failing", atStart ? 50 : 200, 2000);
    const std::vector<std::string> roomLines = atStart ? std::vector<std::string>{}
                                                       : BurstLines("room while failing", 200, 2000);
    std::vector<std::string> ownLines;
    int ownRefused = 0;  // the client answered that it could not send
    if (atStart) {
        for (const std::string& line : chatLines) chat(line);
        ASSERT_TRUE(bob.Sync(kSlowWaitMs));
        ASSERT_TRUE(SignIn());
    } else {
        ASSERT_TRUE(SignIn());
        ASSERT_TRUE(SignedIn(true));
        std::string opened;
        ASSERT_EQ(Ctl({"OpenChat", "<rooms><room type='3' id='records'/></rooms>"}, &opened), 0) << opened;
        ASSERT_TRUE(BobSeesAlice(bob, true)) << m_client->Output() << m_server->Log();
        say("room before the failure");
        chat("chat before the failure");
        ASSERT_TRUE(Stored("room before the failure")) << m_client->Output();
        ASSERT_TRUE(Stored("chat before the failure")) << m_client->Output();
        ASSERT_TRUE(Fail());
        bob.ClearPresences();
        for (size_t i = 0; i < chatLines.size(); ++i) {
            chat(chatLines[i]);
            say(roomLines[i]);
            if (i % 40 == 0) {
                // The user's own line, amid the burst.
                ownLines.push_back("own line " + std::to_string(i / 40));
                if (Ctl({"SendMessage", "<messages><message roomtype='1' userid='bob' body='" + ownLines.back() +
                                            "'/></messages>"}) != 0)
                    ++ownRefused;
            }
        }
        ASSERT_TRUE(bob.Sync(kSlowWaitMs));
    }
    // Nothing could be stored: the stream ended, the server keeps the rest.
    const std::string fault = std::string("the message records take nothing ") + c.why;
    ASSERT_TRUE(PumpUntil([&] { return m_client->Output().find(fault) != std::string::npos; }, 4 * kSlowWaitMs))
        << m_client->Output();
    // (Records made anew at once may have signed in again already.)
    if (c.failure != Failure::RemovedWhileRunning) ASSERT_TRUE(SignedIn(false)) << m_client->Output();

    ASSERT_TRUE(Restore());
    // Signed in again by itself once the records take lines, in the room again.
    ASSERT_TRUE(SignedIn(true)) << m_client->Output();
    if (!atStart) ASSERT_TRUE(BobSeesAlice(bob, true)) << m_client->Output();
    const std::vector<std::string> chatAfter = BurstLines("chat after", 100, 200);
    const std::vector<std::string> roomAfter = atStart ? std::vector<std::string>{} : BurstLines("room after", 100, 200);
    for (const std::string& line : chatAfter) chat(line);
    for (const std::string& line : roomAfter) say(line);
    chat("the last chat line");
    if (!atStart) say("the last room line");
    ASSERT_TRUE(bob.Sync(kSlowWaitMs));
    ASSERT_TRUE(Stored("the last chat line")) << m_client->Output();
    if (!atStart) ASSERT_TRUE(Stored("the last room line")) << m_client->Output();

    // A restart: nothing held back comes again.
    const std::string firstRun = m_client->Output();
    ASSERT_EQ(Ctl({"Quit", "1"}), 0);
    ASSERT_TRUE(EndsCleanly());
    ASSERT_TRUE(StartClient());
    ASSERT_TRUE(SignIn());
    chat("after the restart");
    ASSERT_TRUE(Stored("after the restart")) << m_client->Output();

    std::map<std::string, int> times;
    for (const std::string& body : StoredBodies(m_home)) ++times[body];
    const auto check = [&](const std::vector<std::string>& lines, const char* what) {
        int missing = 0, twice = 0;
        for (const std::string& line : lines) {
            const int n = times.count(line) ? times[line] : 0;
            missing += n == 0;
            twice += n > 1;
        }
        EXPECT_EQ(missing, 0) << what << ": of " << lines.size() << "\n" << firstRun;
        EXPECT_EQ(twice, 0) << what << ": of " << lines.size();
    };
    check(chatLines, "chat lines sent while the records failed");
    check(roomLines, "room lines sent while the records failed");
    check(chatAfter, "chat lines after the records worked again");
    check(roomAfter, "room lines after the records worked again");

    // Each own line: recorded once, or refused, or said not to be kept.
    const std::map<std::string, int> own = OwnLines(m_home);
    int recorded = 0;
    for (const std::string& line : ownLines) {
        const int n = own.count(line) ? own.at(line) : 0;
        EXPECT_LE(n, 1) << line;
        recorded += n;
    }
    const int told = Occurrences(firstRun, "was sent but could not be kept in the records") +
                     Occurrences(firstRun, "automation message to bob@localhost not sent");
    EXPECT_EQ(recorded + ownRefused + told, static_cast<int>(ownLines.size()))
        << recorded << " recorded, " << ownRefused << " refused, " << told << " told\n" << firstRun;
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreFailures, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StoreFailureCase>& info) {
                             return std::string(info.param.name);
                         });

// The main window's bar on its own, over records on a read-only file system
// that is made writable again: it names why lines cannot be kept, tries the
// records again by itself, goes once they take lines, and asks for the
// sign-in again then.
TEST(StoreFaultBarOverRecords, SaysWhyAndGoesOnceTheRecordsWorkAgain) {
    if (geteuid() != 0) TALVIX_SKIP_WITHOUT_CAPABILITY("mounting a file system needs root");
    char buffer[256] = {};
    const ssize_t own = ::readlink("/proc/self/ns/mnt", buffer, sizeof buffer - 1);
    char first[256] = {};
    const ssize_t init = ::readlink("/proc/1/ns/mnt", first, sizeof first - 1);
    if (own <= 0 || (init > 0 && std::string(buffer, own) == std::string(first, init)))
        TALVIX_SKIP_WITHOUT_CAPABILITY("not in a mount namespace of its own");
    std::string folder = wxFileName::CreateTempFileName("talvix-store-bar").ToStdString();
    wxRemoveFile(folder);
    ASSERT_TRUE(wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL));
    ASSERT_EQ(Sh("mount -t tmpfs -o ro,size=4m,mode=0700 tmpfs " + Quoted(folder)), 0);

    DaxRecordManager* records = DaxRecordManager::GetInstance();
    records->SetRecordPath(wxString::FromUTF8(folder.c_str()));
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "main", wxDefaultPosition, wxSize(300, 500));
        int relayouts = 0, signIns = 0;
        auto* bar = new StoreFaultBar(frame, [&] { ++relayouts; }, [&] { ++signIns; });
        frame->Show();
        EXPECT_FALSE(bar->IsShown());
        EXPECT_FALSE(records->ReSetRecordConn());
        EXPECT_EQ(records->Fault(), StoreFault::ReadOnly);
        EXPECT_TRUE(bar->IsShown());
        EXPECT_NE(bar->Text().find("read-only"), wxString::npos) << bar->Text();
        EXPECT_GE(relayouts, 1);
        // Nothing is taken, and nothing counts as stored meanwhile.
        bool told = false, stored = true;
        records->AfterCommit([&](bool kept) {
            told = true;
            stored = kept;
        });
        EXPECT_TRUE(told);
        EXPECT_FALSE(stored);

        ASSERT_EQ(Sh("mount -o remount,rw " + Quoted(folder)), 0);
        EXPECT_TRUE(PumpUntil([&] { return !bar->IsShown() && signIns == 1; }, 4 * kSlowWaitMs)) << bar->Text();
        EXPECT_EQ(records->Fault(), StoreFault::NoFault);
        EXPECT_TRUE(records->IsOpen());
        frame->Destroy();
    }
    DaxRecordManager::Release();
    Sh("umount -l " + Quoted(folder));
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}
