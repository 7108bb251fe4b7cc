// Rules of the IM core that need no server: settings and folders, stored
// passwords, login profiles, interceptors, backup servers and IQ routing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <libxml/parser.h>
#include <wx/filename.h>

#include "BackUpServerManager.h"
#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "CoreLog.h"
#include "DaxJabberEventCenter.h"
#include "Dax_xml_Configfile.h"
#include "DefaultInterceptorContext.h"
#include "DefaultInterceptorPoint.h"
#include "IQProvider.h"
#include "IQProviderManager.h"
#include "ImTypes.h"
#include "Interceptor.h"
#include "JabberSession.h"
#include "RosterRecords.h"
#include "InterceptorHelper.h"
#include "Packet_Iq.h"
#include "SecretStore.h"
#include "imcore_fixture.h"
#include "stanza_trees.h"

using talvix::test::TempAppHome;

namespace {

// Reads the whole file unchanged. A file that cannot be opened gives an empty string, so a check
// that some text is absent needs a partner that finds something: the profile test looks for
// "PWv1:" as well.
std::string ReadFile(const wxString& path) {
    std::ifstream in(static_cast<const char*>(path.fn_str()), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The mask drops the file type and keeps the permission, set-id and sticky bits, so an unexpected
// special bit makes a comparison with 0600 or 0700 fail. A failed stat gives -1, which equals no
// mode.
int ModeOf(const wxString& path) {
    struct stat st {};
    if (stat(path.fn_str(), &st) != 0) return -1;
    return st.st_mode & 07777;
}

}  // namespace

// ---- folders and settings ----------------------------------------------------

TEST(ImCoreConfig, FoldersLiveUnderTheApplicationFolder) {
    // The temporary home has to stand before the first folder call, because the application folder
    // is expected to be exactly its directory. The later tests that touch files start the same
    // way.
    TempAppHome home;
    const wxString app = talGetAppFolder();
    EXPECT_EQ(app, wxString(home.Dir()));
    EXPECT_EQ(ModeOf(app), 0700);
    EXPECT_EQ(talGetConfigFile(), app + "/config/talvix.ini");
    EXPECT_EQ(talGetUserFolder("alice@example.org"), app + "/users/alice@example.org");
}

// An account name must become one folder name. Traced with "../../etc": the leading dot becomes
// %2E, the second stays, and both slashes become %2F, giving "%2E.%2F..%2Fetc". Once no slash is
// left, the later ".." is plain text inside one name. The empty account gets "%00", since an empty
// name would make its path the users folder itself. Non-ASCII letters are escaped by UTF-8 byte,
// so "ï" becomes %C3%AF.
TEST(ImCoreConfig, AccountFolderNameCannotLeaveUsersFolder) {
    struct Case {
        const char* account;
        const char* folder;
    } cases[] = {
        {"alice@example.org", "alice@example.org"},
        {"..", "%2E."},
        {"../../etc", "%2E.%2F..%2Fetc"},
        {"a/b", "a%2Fb"},
        {".hidden", "%2Ehidden"},
        {"a\\40b@host", "a%5C40b@host"},
        {"", "%00"},
        {"na\xc3\xafve", "na%C3%AFve"},
    };
    for (const Case& c : cases) {
        const wxString escaped = talEscapeFolderName(wxString::FromUTF8(c.account));
        EXPECT_EQ(escaped, c.folder) << c.account;
        EXPECT_EQ(escaped.Find('/'), wxNOT_FOUND);
        EXPECT_FALSE(escaped.StartsWith("."));
    }
}

// The defaults are read before the first setter runs, in a fresh home, so no stored value can
// stand in for them. The values set afterwards differ from the defaults, so a setter that stored
// nothing would show.
TEST(ImCoreConfig, SettingsDefaultsAndRoundTrips) {
    TempAppHome home;
    EXPECT_EQ(GetConfig_SelectServer(), 1);
    EXPECT_EQ(GetConfig_ServerPort(), "5222");
    EXPECT_EQ(GetConfig_ServerIP(), "");
    EXPECT_FALSE(GetConfig_AllowPlainStream());
    EXPECT_TRUE(GetConfig_ShowTipWhenCloseMainFrm());

    SetConfig_SelectServer(2);
    SetConfig_ServerIP("10.1.2.3");
    SetConfig_RemoteServerPort("5223");
    SetConfig_RegetOrg(true);
    SetConfig_SetBackupServerAddr("192.0.2.7", "5222");
    SetConfig_SetUseBackupServer(true);
    SetConfig_("custom", "Key", "$HOME/${USER}");  // stored as it is: no expansion
    EXPECT_EQ(GetConfig_SelectServer(), 2);
    EXPECT_EQ(GetConfig_ServerIP(), "10.1.2.3");
    EXPECT_EQ(GetConfig_RemoteServerPort(), "5223");
    EXPECT_TRUE(GetConfig_RegetOrg());
    EXPECT_EQ(GetConfig_CurrentBackupServerIP(), "192.0.2.7");
    EXPECT_TRUE(GetConfig_UseBackupServer());
    EXPECT_EQ(GetConfig_("custom", "Key"), "$HOME/${USER}");
    // The mode is checked after the setters, when the settings file has been written: 0600 leaves
    // it to its owner.
    EXPECT_EQ(ModeOf(talGetConfigFile()), 0600);
}

// Encoded text is recognised by its form. "secret" lacks the marker and "LE1:!!!not base64" has
// the marker but no valid body, and both decode to an empty string. An empty password decodes to
// the same, so a caller cannot tell the two apart by the result.
TEST(ImCoreConfig, LoginEncodeIsReversibleAndDecodeRefusesForeignText) {
    const char* passwords[] = {"secret", "p@ss w0rd;&<>", "\xe5\xaf\x86\xe7\xa0\x81", ""};
    for (const char* p : passwords) {
        const wxString plain = wxString::FromUTF8(p);
        const wxString encoded = LoginEncode(plain);
        // The empty password is left out of this check: its encoded form may itself be empty. The
        // round trip below still covers it.
        if (!plain.empty()) {
            EXPECT_NE(encoded, plain);
        }
        EXPECT_EQ(LoginDecode(encoded), plain) << p;
    }
    EXPECT_EQ(LoginDecode("secret"), "");
    EXPECT_EQ(LoginDecode("LE1:!!!not base64"), "");
}

// ---- protected secrets -----------------------------------------------------------

TEST(ImCoreSecrets, ProtectedFormRoundTripsAndRefusesTampering) {
    // The home must exist before ProtectText() runs, because the key it uses lies in the
    // application folder as secret.key, whose mode is checked below.
    TempAppHome home;
    const wxString stored = chatkernel::ProtectText("hunter2");
    ASSERT_TRUE(stored.StartsWith("PWv1:"));
    EXPECT_EQ(stored.Find("hunter2"), wxNOT_FOUND);
    EXPECT_EQ(chatkernel::UnprotectText(stored), "hunter2");
    EXPECT_NE(chatkernel::ProtectText("hunter2"), stored);  // fresh nonce each time
    EXPECT_EQ(ModeOf(talGetAppFolder() + "/secret.key"), 0600);

    // The "PWv1:" marker decides how a stored value is read. Without it the text comes back
    // unchanged, so values stored in the clear remain readable. With it, a body that is missing,
    // malformed or altered gives an empty string and no partial text.
    struct Case {
        wxString stored;
        wxString expected;
    } cases[] = {
        {"plain text", "plain text"},  // not protected: read unchanged
        {"", ""},
        {"PWv1:", ""},
        {"PWv1:@@@", ""},
        {stored.Left(stored.length() - 4) + (stored.EndsWith("AAAA") ? "BBBB" : "AAAA"), ""},  // tampered tag
    };
    // The tampered row replaces the last four characters of a real protected value. It picks
    // "BBBB" when they already are "AAAA", so the value is changed whatever the random nonce
    // produced.
    for (const Case& c : cases) EXPECT_EQ(chatkernel::UnprotectText(c.stored), c.expected) << c.stored;
}

TEST(ImCoreSecrets, AnotherKeyCannotRead) {
    // Declared outside the inner scope so that the protected text outlives the home it was made
    // in. The second home starts after the first has ended and has a key of its own.
    wxString stored;
    {
        TempAppHome home;
        stored = chatkernel::ProtectText("hunter2");
    }
    TempAppHome other;
    // The wrong key gives an empty string, the same answer as a tampered value, and not unreadable
    // characters that could be taken for a password.
    EXPECT_EQ(chatkernel::UnprotectText(stored), "");
}

// ---- login profiles -------------------------------------------------------------------

TEST(ImCoreProfiles, PasswordNeverReachesTheFileAndComesBack) {
    TempAppHome home;
    const wxString path = talGetAppFolder() + "/config/profiles.xml";
    {
        // This object lives in its own scope, so the second Dax_xml_Configfile below can know the
        // profile only from what SaveConfigfile() put on disk.
        Dax_xml_Configfile file(path);
        EXPECT_EQ(file.GetFirstProfile(), nullptr);
        // The account is split at the "@". The "\40" in the name is the XMPP escape for an "@"
        // inside the local part. It must stay escaped: turned back into "@", it would make the
        // place of the split ambiguous.
        Dax_xml_Item* item = file.CreateProfile("alice\\40corp@192.0.2.1");
        ASSERT_TRUE(file.SelectProfile(item));
        EXPECT_EQ(file.Selected_GetUsername(), "alice\\40corp");
        EXPECT_EQ(file.Selected_GetServername(), "192.0.2.1");
        // The password is handed over in its LoginEncode form and Selected_GetPassword() returns
        // that form too, so callers decode it themselves.
        file.Selected_SetPassword(LoginEncode("hunter2"));
        file.Selected_SetIsEncodePassword("1");
        file.Selected_SetResource("DAXJABBER");
        file.Selected_SetPriority("5");
        ASSERT_TRUE(file.SaveConfigfile());
    }
    const std::string text = ReadFile(path);
    // Both the plain and the encoded password must be missing, since the encoded one can be turned
    // back without a key. Finding "PWv1:" shows that the protected form went into the file, where
    // the keyring test expects no such marker.
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_EQ(text.find(LoginEncode("hunter2").ToStdString()), std::string::npos);
    EXPECT_NE(text.find("PWv1:"), std::string::npos);
    EXPECT_EQ(ModeOf(path), 0600);

    Dax_xml_Configfile again(path);
    // The pointer is checked with ASSERT because the lines below make sense with a profile
    // selected; an empty list gives nullptr here.
    ASSERT_NE(again.GetFirstProfile(), nullptr);
    ASSERT_TRUE(again.SelectProfile(again.GetFirstProfile()));
    EXPECT_EQ(LoginDecode(again.Selected_GetPassword()), "hunter2");
    EXPECT_EQ(again.Selected_GetIsEncodePassword(), "1");
    EXPECT_EQ(again.Selected_GetPriority(), "5");
}

// RemoveProfile() goes by server name and takes out all matches: "a.example" removes alice and
// carol, so three profiles become one and bob is left. A name that matches nothing returns false
// and leaves the count at one.
TEST(ImCoreProfiles, RemoveByServerAndSelectionAcrossReload) {
    TempAppHome home;
    const wxString path = talGetAppFolder() + "/config/profiles.xml";
    Dax_xml_Configfile file(path);
    file.CreateProfile("alice@a.example");
    file.CreateProfile("bob@b.example");
    file.CreateProfile("carol@a.example");
    ASSERT_EQ(file.GetProfileCount(), 3u);
    EXPECT_TRUE(file.RemoveProfile("a.example"));
    EXPECT_FALSE(file.RemoveProfile("nowhere.example"));
    ASSERT_EQ(file.GetProfileCount(), 1u);
    ASSERT_TRUE(file.SelectProfile(file.GetFirstProfile()));
    EXPECT_EQ(file.Selected_GetUsername(), "bob");
    ASSERT_TRUE(file.SaveConfigfile());
    ASSERT_TRUE(file.LoadConfigfile());
    // Nothing is selected again after the reload, yet the getter still answers for bob's profile.
    // The selection therefore has to survive the list being read anew.
    EXPECT_EQ(file.Selected_GetServername(), "b.example");
    // Pointers of another list are refused.
    Dax_xml_Item foreign;
    EXPECT_FALSE(file.SelectProfile(&foreign));
}

// The XML breaks off inside an element. Loading reports false, the list is empty, and a getter
// with nothing selected answers with an empty string, so callers need no check of their own before
// reading.
TEST(ImCoreProfiles, UnreadableFileIsAnEmptyListNotACrash) {
    TempAppHome home;
    const wxString path = talGetAppFolder() + "/profiles.xml";
    std::ofstream(static_cast<const char*>(path.fn_str())) << "<profiles><profile name='x'><username>";
    Dax_xml_Configfile file;
    EXPECT_FALSE(file.LoadConfigfile(path));
    EXPECT_EQ(file.GetFirstProfile(), nullptr);
    EXPECT_EQ(file.Selected_GetUsername(), "");
}

// ---- interceptors ------------------------------------------------------------------------

namespace {

/// Answers `answer`, or passes on when `passOn`; writes its tag into ArrParam.
class TagInterceptor : public Interceptor {
public:
    // The answer has no effect when passOn is true, because the result then comes from the rest of
    // the chain. The table in the chain test gives such handlers 0.
    TagInterceptor(const wxString& tag, int answer, bool passOn) : m_tag(tag), m_answer(answer), m_passOn(passOn) {}
    // The tag is written before the chain goes on, so tags appear in calling order. The list is
    // fetched, extended and set again, which stores it whichever way GetArrParam() hands it out. A
    // point without a context is tolerated and simply gets no tag.
    int intercept(DefaultInterceptorPoint* point) override {
        ++calls;
        if (InterceptorContext* ctx = point->getContext()) {
            wxArrayString list = ctx->GetArrParam();
            list.Add(m_tag);
            ctx->SetArrParam(list);
        }
        // Calling execute() on the same point from inside a handler runs the next handler, and its
        // answer is returned through this one. With {0, true} and {5, false}, h0 calls h1, h1
        // answers 5, and 5 is what the outer caller gets. Past the last handler the answer is 0.
        return m_passOn ? point->execute() : m_answer;
    }
    // Public so that a test can read how often the handler ran, apart from what the chain
    // answered.
    int calls = 0;

private:
    wxString m_tag;
    int m_answer;
    bool m_passOn;
};

/// Counts its own destruction, to see who releases a context.
class CountedContext : public DefaultInterceptorContext {
public:
    // The counter belongs to the test and is reached by pointer, because it has to be readable
    // after the context is gone.
    explicit CountedContext(int* destroyed) : m_destroyed(destroyed) {}
    ~CountedContext() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

}  // namespace

// Handlers are asked in the order they were registered, and the first that does not pass on
// decides: "Hook.FirstWins" gives 3, and the 9 behind it is not reached, so one tag is written. A
// hook without handlers answers 0, the same as a chain in which all pass on.
TEST(ImCoreInterceptors, AnswersByRegisteredChain) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, bool>> handlers;  // answer, passes on
        int expected;
        int tagsWritten;
    } cases[] = {
        {"Hook.None", {}, 0, 0},
        {"Hook.One", {{7, false}}, 7, 1},
        {"Hook.FirstWins", {{3, false}, {9, false}}, 3, 1},
        {"Hook.PassOn", {{0, true}, {5, false}}, 5, 2},
        {"Hook.AllPassOn", {{0, true}, {0, true}}, 0, 2},
    };
    for (const Case& c : cases) {
        // The registry is given raw pointers and this vector owns the handlers. Holding them by
        // unique_ptr keeps their addresses fixed while the vector grows, and they must be
        // unregistered before the vector is destroyed at the end of the round.
        std::vector<std::unique_ptr<TagInterceptor>> handlers;
        for (size_t i = 0; i < c.handlers.size(); ++i) {
            handlers.push_back(std::make_unique<TagInterceptor>(wxString::Format("h%zu", i), c.handlers[i].first,
                                                                c.handlers[i].second));
            ASSERT_TRUE(RegisterInerceptor(c.name, handlers.back().get()));
        }
        EXPECT_EQ(InterceptorHelper::execute(c.name), c.expected) << c.name;
        // A caller that wants data back builds the point and reads its context.
        DefaultInterceptorPoint point(c.name, new DefaultInterceptorContext);
        EXPECT_EQ(point.execute(), c.expected) << c.name;
        // The chain has run twice by now, but this point has a context of its own, so the tags
        // counted are those of the second run alone.
        EXPECT_EQ(static_cast<int>(point.getContext()->GetArrParam().size()), c.tagsWritten) << c.name;
        // Unregistering without a hook name takes the handler off wherever it is registered; the 0
        // on the next line shows that the hook is empty again.
        for (auto& h : handlers) UnRegisterInterceptor(h.get());
        EXPECT_EQ(InterceptorHelper::execute(c.name), 0) << c.name;
    }
}

// Two owners are compared. The helper releases the context before it returns, so the counter is 1
// at once. A point built by the caller keeps its context after execute(), so results can still be
// read, and releases it when the point itself ends, which brings the counter to 2.
TEST(ImCoreInterceptors, ContextIsReleasedAfterTheRunAndNotBefore) {
    int destroyed = 0;
    EXPECT_EQ(InterceptorHelper::execute("Hook.Nobody", new CountedContext(&destroyed)), 0);
    EXPECT_EQ(destroyed, 1);
    {
        DefaultInterceptorPoint point("Hook.Nobody", new CountedContext(&destroyed));
        point.execute();
        // Still 1: the run has not released the second context.
        EXPECT_EQ(destroyed, 1);
        EXPECT_NE(point.getContext(), nullptr);
    }
    EXPECT_EQ(destroyed, 2);
}

// A handler may be registered once for a hook, and neither a null handler nor an empty hook name
// is accepted. The handler is a local object, so it has to be unregistered before the test
// returns; the second attempt finds nothing left to remove.
TEST(ImCoreInterceptors, DuplicateAndNullRegistrationsRefused) {
    TagInterceptor h("x", 1, false);
    EXPECT_TRUE(RegisterInerceptor("Hook.Dup", &h));
    EXPECT_FALSE(RegisterInerceptor("Hook.Dup", &h));
    EXPECT_FALSE(RegisterInerceptor("Hook.Dup", nullptr));
    EXPECT_FALSE(RegisterInerceptor("", &h));
    EXPECT_EQ(InterceptorHelper::execute("Hook.Dup"), 1);
    EXPECT_EQ(h.calls, 1);
    EXPECT_TRUE(UnRegisterInterceptor("Hook.Dup", &h));
    EXPECT_FALSE(UnRegisterInterceptor("Hook.Dup", &h));
}

TEST(ImCoreInterceptors, ContextCopiesEveryField) {
    DefaultInterceptorContext a;
    a.SetAction("outcalling");
    a.SetIParam(5);
    a.SetLParam(-7);
    a.SetStrParam("text");
    wxArrayInt ints;
    ints.Add(1);
    a.SetArriParam(ints);
    wxArrayString strs;
    strs.Add("s");
    a.SetArrParam(strs);
    int dummy = 0;
    a.SetPtrParam(&dummy);
    DefaultInterceptorContext b(a);
    DefaultInterceptorContext c;
    c = a;
    // Assigning a context to itself must leave its fields as they were. The loop below would show
    // a list that was cleared before it was copied.
    c = c;
    for (const DefaultInterceptorContext* x : {&b, &c}) {
        EXPECT_EQ(x->GetAction(), "outcalling");
        EXPECT_EQ(x->GetIParam(), 5);
        EXPECT_EQ(x->GetLParam(), -7);
        EXPECT_EQ(x->GetStrParam(), "text");
        EXPECT_EQ(x->GetArriParam().size(), 1u);
        EXPECT_EQ(x->GetArrParam()[0], "s");
        // The pointer itself is copied, not what it points to, so both copies refer to the same
        // variable.
        EXPECT_EQ(x->GetPtrParam(), &dummy);
    }
    EXPECT_EQ(DefaultInterceptorContext().execute(), 0);
}

// ---- backup servers -----------------------------------------------------------------------------

TEST(ImCoreBackupServers, StrictListParser) {
    struct Case {
        const char* list;
        bool ok;
        size_t count;
    } cases[] = {
        {"", true, 0},
        {"192.0.2.1:5222", true, 1},
        {"192.0.2.1:5222;198.51.100.2:5223", true, 2},
        {"192.0.2.1:5222;;xmpp.example.org:5222;", true, 2},
        {" 192.0.2.1:5222 ; 192.0.2.2:1 ", true, 2},
        {"192.0.2.1", false, 0},
        {"192.0.2.1:", false, 0},
        {"192.0.2.1:0", false, 0},
        {"192.0.2.1:65536", false, 0},
        {"192.0.2.1:52x2", false, 0},
        {"192.0.2.1:+5222", false, 0},
        {"999.0.2.1:5222", false, 0},
        {"1.2.3:5222", false, 0},
        {"host name:5222", false, 0},
        {"-bad.example:5222", false, 0},
        {"a..b:5222", false, 0},
        {"192.0.2.1:5222;evil;rm -rf:1", false, 0},
        {"192.0.2.1:5222,192.0.2.2:5222", false, 0},
    };
    for (const Case& c : cases) {
        std::vector<BackupServerItem> items;
        EXPECT_EQ(BackUpServerManager::ParseServerList(c.list, &items), c.ok) << c.list;
        // The count is compared for accepted lists; what a refused list leaves in the vector is
        // not relied on.
        if (c.ok) {
            EXPECT_EQ(items.size(), c.count) << c.list;
        }
    }
}

TEST(ImCoreBackupServers, RotationHandsEachServerOutOnce) {
    BackUpServerManager* m = BackUpServerManager::GetInstance();
    // The manager is one shared object, so the list is emptied before the test and again at its
    // end, to keep servers from leaking between tests.
    m->Clear();
    ASSERT_TRUE(m->AddBackupServerFromString("192.0.2.1:5222;192.0.2.2:5223"));
    EXPECT_FALSE(m->AddBackupServerFromString("192.0.2.3:5222;bad"));  // refused whole
    // Still two: the refused list began with a valid entry, and even that one was not added.
    EXPECT_EQ(m->GetCount(), 2);
    EXPECT_EQ(m->GetNextBackup().GetServerIp(), "192.0.2.1");
    BackupServerItem second = m->GetNextBackup();
    EXPECT_EQ(second.GetServerIp(), "192.0.2.2");
    EXPECT_EQ(second.GetServerPort(), "5223");
    // GetCount() tells how many servers are still to be handed out, not how many are known. When
    // it is 0, GetNextBackup() returns an item whose IsOk() is false, and RestoreUnsedServer()
    // makes both available again.
    EXPECT_EQ(m->GetCount(), 0);
    EXPECT_FALSE(m->GetNextBackup().IsOk());
    m->RestoreUnsedServer();
    EXPECT_EQ(m->GetCount(), 2);
    m->Clear();
    EXPECT_EQ(m->GetCount(), 0);
}

// ---- helpers ---------------------------------------------------------------------------------------

TEST(ImCoreHelpers, JidParts) {
    struct Case {
        const char* jid;
        const char* name;
        const char* bare;
        const char* server;
    } cases[] = {
        {"alice@example.org/DAXJABBER", "alice", "alice@example.org", "example.org"},
        {"alice@example.org", "alice", "alice@example.org", "example.org"},
        {"example.org", "", "example.org", "example.org"},
        {"a\\40b@example.org/r/x", "a\\40b", "a\\40b@example.org", "example.org"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseName(c.jid), c.name) << c.jid;
        EXPECT_EQ(GetJidWithoutResource(c.jid), c.bare) << c.jid;
        EXPECT_EQ(ParseServer(c.jid), c.server) << c.jid;
    }
    // Letter case and resource do not count in the comparison. Two empty JIDs are not equal, so a
    // missing sender cannot match a missing own address.
    EXPECT_TRUE(IsEqualJid("Alice@Example.org/a", "alice@example.org/b"));
    EXPECT_FALSE(IsEqualJid("alice@example.org", "alice@example.net"));
    EXPECT_FALSE(IsEqualJid("", ""));
    // A space becomes %20 and not "+", "é" is escaped as its two UTF-8 bytes, and "~" stays
    // because it is an unreserved character in URLs.
    EXPECT_EQ(UrlEncode(wxString::FromUTF8("a b&c/\xc3\xa9~")), "a%20b%26c%2F%C3%A9~");
    EXPECT_TRUE(IsLoopbackAddress("127.0.0.1"));
    EXPECT_TRUE(IsLoopbackAddress("127.8.9.10"));
    EXPECT_TRUE(IsLoopbackAddress("::1"));
    // A host name that merely begins with "localhost" is no loopback address, whereas all of
    // 127.x.x.x counts, not just 127.0.0.1.
    EXPECT_FALSE(IsLoopbackAddress("localhost.evil.example"));
    EXPECT_FALSE(IsLoopbackAddress("192.0.2.1"));
}

TEST(ImCoreHelpers, FileMd5) {
    TempAppHome home;
    const wxString path = talGetAppFolder() + "/abc.txt";
    std::ofstream(static_cast<const char*>(path.fn_str()), std::ios::binary) << "abc";
    // This is the well-known MD5 test value for the three bytes "abc", so the file is written in
    // binary with no line end. A missing file gives an empty string, which differs from the digest
    // of an empty file.
    EXPECT_EQ(GetFileMd5Value(path), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(GetFileMd5Value(talGetAppFolder() + "/missing"), "");
}

// ---- IQ routing ----------------------------------------------------------------------------------------

namespace {
// A plain global, because providers are registered by class name and the tests hold no instance to
// ask. The tests compare it before and after a step and do not reset it.
int g_ruleCalls = 0;
}

/// Counts the IQs it is given.
class RuleTestProvider : public IQProvider {
public:
    // Returning nullptr means the provider has no reply of its own. The routing test shows what
    // the sender gets then: a plain result for a "get" or "set", and nothing for an answer.
    Packet_Iq* ParseIQ(Packet_Iq* packet) override {
        ++g_ruleCalls;
        // The payload is the first child: white space between elements is gone.
        EXPECT_EQ(packet->GetNode().GetChildren().GetType(), wxXML_ELEMENT_NODE);
        return nullptr;
    }

private:
    // Together with the IMPLEMENT macro below, this enters the class in wxWidgets' run-time class
    // table, which is what allows RegisterProvider() to find it by the string "RuleTestProvider".
    wxDECLARE_DYNAMIC_CLASS(RuleTestProvider);
};
wxIMPLEMENT_DYNAMIC_CLASS(RuleTestProvider, IQProvider);

TEST(ImCoreIqRouting, SenderAndIdRules) {
    IQProviderManager* m = IQProviderManager::GetInstance();
    ASSERT_TRUE(m->RegisterProvider("urn:test:plugin", "RuleTestProvider"));
    ASSERT_TRUE(m->RegisterProvider("urn:test:video", "RuleTestProvider", /*anySender=*/true));
    // A class name must be known and must name an IQProvider: wxObject does exist in the class
    // table and is refused all the same.
    EXPECT_FALSE(m->RegisterProvider("urn:test:bad", "NoSuchClass"));
    EXPECT_FALSE(m->RegisterProvider("urn:test:bad", "wxObject"));
    // Requests noted by earlier tests are dropped, since the manager is shared and a leftover id
    // could make an answer acceptable.
    m->ForgetSent();
    // Each note holds the id, the address the request went to and its namespace. An answer is
    // later held against them, so the right id from the wrong sender is not enough.
    m->NoteSent("mine-1", "example.org", "urn:test:plugin");
    m->NoteSent("peer-1", "bob@example.org/r", "urn:test:video");

    // With these values a request to "urn:test:plugin" is accepted from the domain, a listed
    // service, another resource of the own account, or with no sender at all. Anyone else gets
    // "forbidden", as bob does with id 5. The same sender succeeds with id 6, because
    // "urn:test:video" was registered for any sender.
    IQProviderManager::Identity who;
    who.ownJid = "alice@example.org/DAXJABBER";
    who.domain = "example.org";
    who.serviceJids = {"svc.example.org"};

    // Refused requests get an error reply, while refused answers get silence, as do stanzas with
    // no id, a bogus type or broken XML. Answers to "mine-1" are accepted several times, so the
    // first one does not use up the note. The error without a sender counts as coming from the
    // server.
    struct Case {
        const char* stanza;
        bool handled;
        const char* replyHas;  // "" = no reply
    } cases[] = {
        {"<iq type='set' id='1' from='example.org'>\n  <x xmlns='urn:test:plugin'/>\n</iq>", true, "type=\"result\""},
        {"<iq type='set' id='2'><x xmlns='urn:test:plugin'/></iq>", true, "type=\"result\""},
        {"<iq type='get' id='3' from='svc.example.org'><x xmlns='urn:test:plugin'/></iq>", true, "result"},
        {"<iq type='get' id='4' from='alice@example.org/other'><x xmlns='urn:test:plugin'/></iq>", true, "result"},
        {"<iq type='set' id='5' from='bob@example.org/r'><x xmlns='urn:test:plugin'/></iq>", false, "forbidden"},
        {"<iq type='set' id='6' from='bob@example.org/r'><x xmlns='urn:test:video'/></iq>", true, "result"},
        {"<iq type='get' id='7' from='example.org'><x xmlns='urn:test:unknown'/></iq>", false, "service-unavailable"},
        {"<iq type='get' id='8' from='example.org'/>", false, "bad-request"},
        {"<iq type='result' id='mine-1' from='example.org'><x xmlns='urn:test:plugin'/></iq>", true, ""},
        {"<iq type='result' id='mine-1' from='example.org'><x xmlns='urn:test:plugin'/></iq>", true, ""},
        {"<iq type='error' id='mine-1'><error type='cancel'/></iq>", true, ""},
        {"<iq type='result' id='mine-1' from='bob@example.org/r'><x xmlns='urn:test:plugin'/></iq>", false, ""},
        {"<iq type='result' id='never' from='example.org'><x xmlns='urn:test:plugin'/></iq>", false, ""},
        {"<iq type='result' id='peer-1' from='bob@example.org/r'><x xmlns='urn:test:video'/></iq>", true, ""},
        {"<iq type='result' id='peer-1' from='carol@example.org/r'><x xmlns='urn:test:video'/></iq>", false, ""},
        {"<iq type='bogus' id='9' from='example.org'><x xmlns='urn:test:plugin'/></iq>", false, ""},
        {"<iq type='set' from='example.org'><x xmlns='urn:test:plugin'/></iq>", false, ""},
        {"<iq type='set' id='10' from='example.org'><x xmlns='urn:test:plugin'>", false, ""},
        {"<message id='11'/>", false, ""},
        // A plug-in namespace whose library is not loaded.
        {"<iq type='get' id='12' from='example.org'><x xmlns='jabber:iq:financehitlist'/></iq>", false,
         "service-unavailable"},
        {"not xml at all", false, ""},
    };
    chatkernel::SetLogQuiet(true);
    // Checks one row for either way of routing. The route is passed as a function so that the call
    // counter can be read just before it runs; exactly one provider call is expected for a handled
    // stanza and none otherwise.
    const auto check = [&](const Case& c, const char* way, const std::function<wxString()>& route) {
        const int before = g_ruleCalls;
        const wxString reply = route();
        EXPECT_EQ(g_ruleCalls - before, c.handled ? 1 : 0) << way << c.stanza;
        if (*c.replyHas)
            EXPECT_NE(reply.Find(c.replyHas), wxNOT_FOUND) << way << c.stanza << " -> " << reply;
        else
            EXPECT_TRUE(reply.empty()) << way << c.stanza << " -> " << reply;
    };
    for (const Case& c : cases) {
        check(c, "text: ", [&] { return m->Route(c.stanza, who); });
        // The same rules for the document the session builds from gloox's tree.
        for (const auto& tag : talvix::test::GlooxStanzas(c.stanza)) {
            // StanzaDocument() also reports the length in characters, because RouteDocument() gets
            // a tree with no text left to measure and still has to apply the size limit.
            size_t chars = 0;
            chatkernel::XmlDocPtr built = chatkernel::StanzaDocument(*tag, &chars);
            wxXml2Document doc;
            // release() hands the libxml2 document over to doc, which lives for this round and so
            // outlasts the routing. A stanza whose document cannot be built is checked by its text
            // alone.
            if (built && doc.TakeOwnership(built.release()))
                check(c, "document: ", [&] { return m->RouteDocument(doc, chars, who); });
        }
    }
    chatkernel::SetLogQuiet(false);
    // The providers are taken out again because the manager outlives the test, and later tests
    // register the same namespace.
    m->UnRegisterProvider("urn:test:plugin");
    m->UnRegisterProvider("urn:test:video");
}

TEST(ImCoreIqRouting, HugeAndDeepStanzasRefusedQuietly) {
    IQProviderManager* m = IQProviderManager::GetInstance();
    ASSERT_TRUE(m->RegisterProvider("urn:test:plugin", "RuleTestProvider"));
    IQProviderManager::Identity who;
    who.domain = "example.org";
    chatkernel::SetLogQuiet(true);
    const int before = g_ruleCalls;
    wxString huge = "<iq type='set' id='h' from='example.org'><x xmlns='urn:test:plugin'>";
    // The filler alone reaches the limit, so with the elements around it the stanza is over it
    // whatever the constant's value. A "set" this large gets no reply at all, not even an error.
    huge += wxString('a', IQProviderManager::kMaxStanzaChars);
    huge += "</x></iq>";
    EXPECT_TRUE(m->Route(huge, who).empty());
    wxString deep = "<iq type='set' id='d' from='example.org'><x xmlns='urn:test:plugin'>";
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    for (int i = 0; i < 5000; ++i) deep += "</a>";
    deep += "</x></iq>";
    m->Route(deep, who);  // refused by the parser or handled; never a crash
    // The counter was read before the huge stanza, so the bound covers both: none from the huge
    // one, and at most one from the deep one if the parser accepts its nesting.
    EXPECT_LE(g_ruleCalls - before, 1);
    chatkernel::SetLogQuiet(false);
    m->UnRegisterProvider("urn:test:plugin");
}

TEST(ImCoreIqRouting, OnlyTheAnswerToOwnRequestMayBeLargerThanAStanza) {
    IQProviderManager* m = IQProviderManager::GetInstance();
    ASSERT_TRUE(m->RegisterProvider("urn:test:plugin", "RuleTestProvider"));
    // This note is what entitles the answer to the larger bound; the rows below each spoil one
    // part of the match.
    m->NoteSent("large-1", "example.org", "urn:test:plugin");
    IQProviderManager::Identity who;
    who.domain = "example.org";
    // A hundred characters over the stanza limit before the elements are added, which is too much
    // for a request but within the bound for replies.
    const std::string fill(IQProviderManager::kMaxStanzaChars + 100, 'a');
    // The first row matches the note in id, sender and type. The others change the sender, the id,
    // or the type to "set", and each of them falls back to the ordinary limit and is dropped.
    struct Case {
        const char* head;
        bool handled;
    } cases[] = {
        {"<iq type='result' id='large-1' from='example.org'>", true},
        {"<iq type='result' id='large-1' from='eve@example.org/r'>", false},  // not where it went
        {"<iq type='result' id='never-sent' from='example.org'>", false},
        {"<iq type='set' id='large-1' from='example.org'>", false},          // a request stays bounded
    };
    chatkernel::SetLogQuiet(true);
    for (const Case& c : cases) {
        const std::string stanza = std::string(c.head) + "<x xmlns='urn:test:plugin'>" + fill + "</x></iq>";
        const int before = g_ruleCalls;
        m->RouteUtf8(stanza, who);
        EXPECT_EQ(g_ruleCalls - before, c.handled ? 1 : 0) << c.head;
    }
    // Past the reply bound nothing is read.
    const int before = g_ruleCalls;
    // Even the matching answer is dropped here: the filler reaches kMaxReplyChars by itself and
    // the elements push the stanza past it.
    m->RouteUtf8("<iq type='result' id='large-1' from='example.org'><x xmlns='urn:test:plugin'>" +
                     std::string(IQProviderManager::kMaxReplyChars, 'a') + "</x></iq>",
                 who);
    EXPECT_EQ(g_ruleCalls, before);
    chatkernel::SetLogQuiet(false);
    m->UnRegisterProvider("urn:test:plugin");
}

TEST(ImCoreIqRouting, SizeLimitCountsTheDocumentAsItsText) {
    IQProviderManager* m = IQProviderManager::GetInstance();
    ASSERT_TRUE(m->RegisterProvider("urn:test:plugin", "RuleTestProvider"));
    IQProviderManager::Identity who;
    who.domain = "example.org";
    // Escaped and multi-byte characters count as in the text: "&amp;" five, "é" one.
    std::string start = "<iq type='set' id='h' from='example.org'><x xmlns='urn:test:plugin' n='&apos;'><i>";
    // Each round adds six characters to the count, five for "&amp;" and one for "é", though it
    // takes seven bytes in the text and is two characters once parsed. A count of bytes or of
    // parsed text would miss the limit by about a thousand or more.
    for (int i = 0; i < 1000; ++i) start += "&amp;\xC3\xA9";
    const std::string end = "</i><y a='&lt;'/></x></iq>";
    const auto tags = talvix::test::GlooxStanzas(start + end);
    ASSERT_EQ(tags.size(), 1u);
    // The base is measured on the text gloox writes, not on the literal above, since gloox may
    // write quotes or empty elements differently and its text is what the limit refers to.
    const long base = static_cast<long>(talvix::test::Utf8Chars(tags[0]->xml()));
    chatkernel::SetLogQuiet(true);
    // The limit itself is still allowed: one below and exactly at it are handled, one and seven
    // above are not.
    for (const long overLimit : {-1L, 0L, 1L, 7L}) {
        // An "a" adds one character, so the fill is what is missing up to the wanted length. If
        // the base were 6100 and the limit 10000, one over the limit would need 3901. The ASSERT
        // on the text length below confirms the sum before routing.
        const long fill = static_cast<long>(IQProviderManager::kMaxStanzaChars) + overLimit - base;
        const auto stanza = talvix::test::GlooxStanzas(start + std::string(static_cast<size_t>(fill), 'a') + end);
        ASSERT_EQ(stanza.size(), 1u);
        const size_t text = talvix::test::Utf8Chars(stanza[0]->xml());
        ASSERT_EQ(text, IQProviderManager::kMaxStanzaChars + overLimit);
        size_t chars = 0;
        chatkernel::XmlDocPtr built = chatkernel::StanzaDocument(*stanza[0], &chars);
        ASSERT_TRUE(built);
        // The count made while building the tree must equal the length of the text exactly;
        // otherwise the two routes would disagree at the limit.
        EXPECT_EQ(chars, text);
        wxXml2Document doc;
        ASSERT_TRUE(doc.TakeOwnership(built.release()));
        const int before = g_ruleCalls;
        m->RouteDocument(doc, chars, who);
        EXPECT_EQ(g_ruleCalls - before, overLimit <= 0 ? 1 : 0) << overLimit;
    }
    chatkernel::SetLogQuiet(false);
    m->UnRegisterProvider("urn:test:plugin");
}

TEST(ReceivedStanzas, TreeBecomesTheDocumentItsTextGives) {
    // Each row is compared with what parsing gloox's text gives. For the rows marked false the
    // tree is not turned into a document, because it cannot reproduce the text exactly: where text
    // stood around a child element, for instance, or that an attribute came twice.
    struct Case {
        const char* stanza;
        bool built;  // false: the session sends gloox's text, parsed as before
    } cases[] = {
        // An organisation reply: entities and non-ASCII in attributes.
        {"<iq type='result' id='r1' from='example.org'><query xmlns='jabber:iq:talvix:departments'>"
         "<user jid='o&apos;brien@example.org' name='Zo\xC3\xAB &amp; &lt;Ann&gt; &quot;q&quot;' dept='d1'/>"
         "<user jid='li@example.org' name='\xE6\x9D\x8E\xE9\x9B\xB7 \xF0\x9F\x98\x80' dept=''/></query></iq>",
         true},
        {"<iq type='get' id='t'><x xmlns='urn:x'><a>one &amp; two &gt; 1</a><b>\xC3\xBC" "ber</b><c/></x></iq>", true},
        {"<iq type='get' id='e'><x xmlns='urn:x'><a></a></x></iq>", true},
        {"<iq type='get' id='p'><f:q xmlns:f='urn:f' f:att='v' xmlns:g='urn:g'><g:c g:k='1'/><f:d/></f:q></iq>", true},
        {"<iq type='get' id='l' xml:lang='en'><x xmlns='urn:x'/></iq>", true},
        {"<iq type='set' id='n'><x xmlns='urn:a'><y xmlns='urn:b'><z/></y><w/></x></iq>", true},
        {"<iq type='get' id='a&#9;b'><x xmlns='urn:x' v='1&#10;2'/></iq>", true},
        {"<iq type='get' id='lf'><x xmlns='urn:x'><m>a&#10;b\n c</m></x></iq>", true},
        {"<iq type='get' id='q' note=\"it's\"><x xmlns='urn:x'>&apos;&quot;</x></iq>", true},
        // What only the text gives exactly.
        {"<iq type='result' id='m'><x xmlns='urn:x'>lead<a/>tail</x></iq>", false},
        {"<iq type='set' id='w'>\n  <x xmlns='urn:x'/>\n</iq>", false},
        {"<iq type='get' id='u'><f:q/></iq>", false},
        {"<iq type='get' id='1' id='2'/>", false},
        {"<iq type='get' id='cr'><x xmlns='urn:x'>a&#13;b</x></iq>", false},
        {"<iq type='get' id='en'><x xmlns=''/></iq>", false},
        {"<iq type='get' id='amp'><x xmlns='urn:a &amp; &lt;b&gt;'/></iq>", false},
        {"<iq type='get' id='d'><x xmlns='urn:x' xmlns:a='urn:p' xmlns:b='urn:p' a:k='1' b:k='2'/></iq>", false},
        {"<iq type='get' id='b' typ\xC5='set'/>", false},  // broken UTF-8 in a name
    };
    for (const Case& c : cases) {
        const auto tags = talvix::test::GlooxStanzas(c.stanza);
        // Stops at a row that gives no tag or several, since tags[0] is used right after.
        ASSERT_EQ(tags.size(), 1u) << c.stanza;
        bool built = false;
        // An empty string means that no difference was found. It is expected for the false rows as
        // well, so declining to build is a correct outcome, and the flag checked next tells the
        // two apart.
        EXPECT_EQ(talvix::test::CompareWithText(*tags[0], &built), "") << c.stanza;
        EXPECT_EQ(built, c.built) << c.stanza;
    }
}

TEST(PresenceStanzas, TypeAndShowMapToTheShownPresence) {
    // The type is looked at before the show value: "unavailable" with "away" is offline, not away.
    // Without a type, "away", "xa" and "dnd" all become away, and an unknown value such as "lunch"
    // counts as available. Types that say nothing about being online, such as "probe" or
    // "subscribe", give -1.
    struct Case {
        const char* type;
        const char* show;
        int expected;
    };
    const Case cases[] = {
        {"", "", PTYPE_AVAILABLE},          {"", "chat", PTYPE_AVAILABLE},     {"", "away", PTYPE_AWAY},
        {"", "xa", PTYPE_AWAY},             {"", "dnd", PTYPE_AWAY},           {"unavailable", "", PTYPE_OFFLINE},
        {"unavailable", "away", PTYPE_OFFLINE}, {"", "lunch", PTYPE_AVAILABLE}, {"probe", "", -1},
        {"error", "", -1},                  {"subscribe", "", -1},             {"invalid", "", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chatkernel::PresenceTypeFromStanza(c.type, c.show), c.expected)
            << "type '" << c.type << "' show '" << c.show << "'";
}

// The roster reply is read into records on the session thread: what each
// item may bring is bounded, unusable items are left out, and the document
// routed on afterwards holds no items.
TEST(ImCoreRosterReply, ItemsBecomeBoundedRecordsAndLeaveTheDocument) {
    // Longer than a whole XMPP address may be (three parts of 1023 bytes and two separators,
    // 3071), so the item has no usable JID and is left out.
    const std::string longJid(3100, 'j');
    const std::string longText(2000, 'n');
    std::string manyGroups;
    // A hundred different names, so that the cut to 64 groups comes from the bound and not from
    // dropping repeats.
    for (int i = 0; i < 100; ++i) manyGroups += "<group>g" + std::to_string(i) + "</group>";
    const std::string reply =
        "<iq type='result' id='r1'><query xmlns='jabber:iq:roster'>"
        "<item jid='Bob@Example.org/desk' name='Bob'><group>Team</group><group>Team</group><group/></item>"
        "<item jid='bob@example.org' name='Second Bob'/>"  // repeats a JID: the first stays
        "<item jid='gone@example.org' subscription='remove'/>"
        "<item name='no address'/>"
        "<item jid='" + longJid + "@example.org'/>"
        "<item jid='carol@example.org'/>"
        "<item jid='dave@example.org' name='" + longText + "'>" + manyGroups + "<group>" + longText + "</group></item>"
        "</query></iq>";
    chatkernel::XmlDocPtr doc(xmlReadMemory(reply.data(), static_cast<int>(reply.size()), nullptr, nullptr, 0));
    ASSERT_TRUE(doc);
    // The items are taken out of the document and returned as records owned by the caller. A null
    // result means that the document was no roster reply.
    const std::unique_ptr<RosterRecords> records = chatkernel::TakeRosterReply(doc.get());
    ASSERT_TRUE(records);
    struct Expected {
        const char* jid;
        const char* name;
        size_t groups;
    };
    // Seven items leave three records. Bob's JID loses its resource and capitals, and his repeated
    // and empty groups shrink to one. Carol has no name and gets the part before the "@". Dave's
    // empty name here means that the exact text is not compared, just its length.
    const Expected expected[] = {{"bob@example.org", "Bob", 1}, {"carol@example.org", "carol", 0}, {"dave@example.org", "", 64}};
    // Compared before the loop, which steps through the records with an iterator and has no end
    // check of its own.
    ASSERT_EQ(records->size(), std::size(expected));
    auto record = records->begin();
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.jid);
        EXPECT_EQ(record->jid, e.jid);
        if (*e.name) EXPECT_EQ(record->name, e.name);
        EXPECT_LE(record->name.length(), chatkernel::kMaxRosterTextChars);
        EXPECT_EQ(record->groups.size(), e.groups);
        for (const wxString& group : record->groups) EXPECT_LE(group.length(), chatkernel::kMaxRosterTextChars);
        ++record;
    }
    // Records can also be looked up by JID. The loop has already shown that carol is present, so
    // the iterator can be used directly.
    EXPECT_EQ(records->find(wxString("carol@example.org"))->jid, "carol@example.org");
    // Routed on without its items.
    xmlNode* query = xmlDocGetRootElement(doc.get())->children;
    ASSERT_NE(query, nullptr);
    // The query element stays, so the reply can still be routed by its namespace, but its items
    // are gone.
    EXPECT_EQ(query->children, nullptr);

    // Anything but a roster result is left as it is.
    for (const std::string other : {std::string("<iq type='set' id='p'><query xmlns='jabber:iq:roster'><item jid='x@y'/></query></iq>"),
                                    std::string("<iq type='result' id='v'><query xmlns='jabber:iq:version'><item jid='x@y'/></query></iq>")}) {
        // One document is a roster push of type "set", the other a result in another namespace.
        // Each misses one of the two conditions, so no records are returned and the item is still
        // found under the query.
        chatkernel::XmlDocPtr kept(xmlReadMemory(other.data(), static_cast<int>(other.size()), nullptr, nullptr, 0));
        ASSERT_TRUE(kept);
        EXPECT_FALSE(chatkernel::TakeRosterReply(kept.get())) << other;
        EXPECT_NE(xmlDocGetRootElement(kept.get())->children->children, nullptr) << other;
    }
}

// The session thread names the group of contacts in none, as the GUI thread
// would: the roster arrives ready to list.
TEST(ImCoreRosterReply, ContactsInNoGroupAreInTheDefaultGroupGiven) {
    // Carol's item does have a group element, but an empty one, which counts as no group.
    const std::string reply =
        "<iq type='result' id='r2'><query xmlns='jabber:iq:roster'>"
        "<item jid='bob@example.org'><group>Team</group></item><item jid='carol@example.org'><group/></item>"
        "</query></iq>";
    chatkernel::XmlDocPtr doc(xmlReadMemory(reply.data(), static_cast<int>(reply.size()), nullptr, nullptr, 0));
    ASSERT_TRUE(doc);
    // The second argument names the group for such contacts. The test above leaves it out, and
    // there carol ends up with no groups.
    const std::unique_ptr<RosterRecords> records = chatkernel::TakeRosterReply(doc.get(), "Other contacts");
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    const struct {
        const char* jid;
        const char* group;
    } expected[] = {{"bob@example.org", "Team"}, {"carol@example.org", "Other contacts"}};
    auto record = records->begin();
    for (const auto& e : expected) {
        SCOPED_TRACE(e.jid);
        EXPECT_EQ(record->jid, e.jid);
        // The size is asserted first because the next line reads element 0. Exactly one also shows
        // that bob, who has a group, was not put in the default group as well.
        ASSERT_EQ(record->groups.size(), 1u);
        EXPECT_EQ(record->groups[0], e.group);
        ++record;
    }
}
