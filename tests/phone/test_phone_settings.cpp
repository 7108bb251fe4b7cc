// The settings file "davadizo.ini" as the softphone and the phone API library
// read and write it, the protected password form, and two writers at once.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <wx/log.h>

#include "AppFolder.h"
#include "PhoneIniConfig.h"
#include "ProtectedText.h"
#include "SoftphoneSettings.h"
#include "phone_temp_home.h"

namespace {

/// Collects wx log lines while it is the active target.
class LogCapture : public wxLog {
public:
    // SetActiveTarget() hands back the target that was active, and the destructor needs it to undo
    // the change. Captures that overlap must therefore be destroyed in reverse order, as local
    // variables are.
    LogCapture() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~LogCapture() override { wxLog::SetActiveTarget(m_previous); }
    const wxString& Text() const { return m_text; }

protected:
    // The level is ignored, so messages of different levels land in one text. That lets a test
    // check that a password appears in none of the collected lines.
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { m_text += msg + "\n"; }

private:
    // Not owned: it is put back, not deleted.
    wxLog* m_previous;
    wxString m_text;
};

// Both programs work on the same file here: OpenConfig() finds it through the process-wide config
// directory, while PhoneIniConfig is given IniPath(). GoogleTest builds a new fixture object per
// test, so a test starts without a davadizo.ini and calls WriteIni() if it needs one.
class PhoneSettingsTest : public ::testing::Test {
protected:
    // PhoneTempHome names Home() but does not create it, so the folder is made here. A fatal
    // failure in SetUp() also keeps the test body from running.
    void SetUp() override {
        SetConfigDirectory(m_home.Home());
        ASSERT_TRUE(talvix::EnsurePrivateFolder(m_home.Home()));
    }
    // The config directory outlives the fixture, so it is reset before m_home is destroyed.
    // Otherwise later code in this process would still point into a removed folder.
    void TearDown() override { SetConfigDirectory(std::string()); }

    std::string IniPath() const { return m_home.Home() + "/davadizo.ini"; }
    std::string IniText() const { return PhoneTempHome::ReadFile(IniPath()); }
    void WriteIni(const std::string& text) const { PhoneTempHome::WriteFile(IniPath(), text); }

    PhoneTempHome m_home;
};

// ---- the softphone's reader ------------------------------------------------

TEST_F(PhoneSettingsTest, SoftphoneDefaultsWhenTheFileIsMissing) {
    // No file exists yet, and for a reader that is not an error: the caller's default comes back,
    // such as 5060, or an empty string where none is passed.
    ProfileConfig sip = OpenConfig("/SIP");
    EXPECT_EQ(sip.GetString("RegistrarUsername"), "");
    EXPECT_EQ(sip.GetString("RegistrarHostPort", "none"), "none");
    EXPECT_EQ(sip.GetInteger("RegistrarHostPort", 5060), 5060);
    EXPECT_TRUE(sip.GetBoolean("SIPProxyUsed", true));
    EXPECT_EQ(sip.GetProtectedString("RegistrarPassword"), "");
    EXPECT_EQ(GetRingFilePath(), talvix::InstallFolder() + "/sound/ring.wav");
}

TEST_F(PhoneSettingsTest, SoftphoneRoundTripsTextIntegersAndBooleans) {
    ProfileConfig sip = OpenConfig("/SIP");
    ASSERT_TRUE(sip.SetString("RegistrarHostName", "sip.example.org"));
    ASSERT_TRUE(sip.SetInteger("RegistrarHostPort", 5060));
    ASSERT_TRUE(sip.SetBoolean("SIPProxyUsed", false));
    ASSERT_TRUE(OpenConfig("/H.323").SetBoolean("H323Proxy", true));
    ASSERT_TRUE(OpenConfig("/H.323").SetInteger("ProxyPort", -1));
    // Written after /H.323 exists, to show that a new key joins the end of its own section and not
    // the end of the file.
    ASSERT_TRUE(sip.SetString("RegistrarUsername", ""));

    // Comparing the whole text also fixes the stored forms: booleans become True and False, and an
    // empty value leaves a bare "RegistrarUsername=" line. Sections stand in the order of their
    // first write.
    EXPECT_EQ(IniText(),
              "[/SIP]\nRegistrarHostName=sip.example.org\nRegistrarHostPort=5060\nSIPProxyUsed=False\n"
              "RegistrarUsername=\n[/H.323]\nH323Proxy=True\nProxyPort=-1\n");
    // Owner-only access, since the file can hold passwords.
    EXPECT_EQ(PhoneTempHome::Mode(IniPath()), 0600);

    ProfileConfig again = OpenConfig("/SIP");
    EXPECT_EQ(again.GetString("RegistrarHostName"), "sip.example.org");
    EXPECT_EQ(again.GetString("RegistrarHostPort"), "5060");  // Login reads the port as text
    EXPECT_EQ(again.GetInteger("RegistrarHostPort"), 5060);
    EXPECT_FALSE(again.GetBoolean("SIPProxyUsed", true));
    EXPECT_TRUE(again.HasKey("RegistrarUsername"));
    EXPECT_EQ(again.GetString("RegistrarUsername", "default"), "");  // present but empty is not missing
    EXPECT_TRUE(OpenConfig("/H.323").GetBoolean("H323Proxy"));
    EXPECT_EQ(OpenConfig("/H.323").GetInteger("ProxyPort"), -1);
}

TEST_F(PhoneSettingsTest, SoftphoneReadsLikeAProfileFile) {
    // Mixes what hand editing can leave behind: CRLF line ends, stray blanks, a repeated key, a
    // line without "=" and a second /SIP section. The reader has to take what it can and pass over
    // the rest.
    WriteIni("; written by hand\r\n"
             "[/sip]\r\n"
             "  registrarusername =  bob  \r\n"
             "RegistrarUsername=second\r\n"
             "RegistrarHostName=\"quoted.example\"\r\n"
             "not a key line\r\n"
             "[/General]\r\n"
             "InComingRingPath=sound\\other.wav\r\n"
             "[/SIP]\r\n"
             "RegistrarHostPort=7000\r\n");
    ProfileConfig sip = OpenConfig("/SIP");
    EXPECT_EQ(sip.GetString("RegistrarUsername"), "bob");  // any case, trimmed, first match wins
    // The quotes around the stored value are not part of it.
    EXPECT_EQ(sip.GetString("REGISTRARHOSTNAME"), "quoted.example");
    EXPECT_FALSE(sip.HasKey("RegistrarHostPort"));  // only the first section of a name counts
    // sound\other.wav gets forward slashes and, being relative, is joined to the install folder.
    EXPECT_EQ(GetRingFilePath(), talvix::InstallFolder() + "/sound/other.wav");
}

TEST_F(PhoneSettingsTest, SoftphoneWriteChangesOnlyItsOwnLine) {
    WriteIni("; keep me\n[/SIP]\nregistrarhostname=old\nOther=1\n\n[/Codecs]\nSelectedName=PCMU\n");
    ASSERT_TRUE(OpenConfig("/SIP").SetString("RegistrarHostName", "new.example"));
    ASSERT_TRUE(OpenConfig("/sip").SetString("RegistrarUsername", "alice"));
    ASSERT_TRUE(OpenConfig("/IAX2").SetInteger("IAX2RegistrarHostPort", 4569));
    // Three cases in one text. registrarhostname=old matches in any case, and its line is replaced
    // using the caller's spelling. RegistrarUsername is new and goes after Other=1, before the
    // blank line that closes the section. /IAX2 does not exist, so its header is added at the end
    // of the file.
    EXPECT_EQ(IniText(),
              "; keep me\n[/SIP]\nRegistrarHostName=new.example\nOther=1\nRegistrarUsername=alice\n\n"
              "[/Codecs]\nSelectedName=PCMU\n[/IAX2]\nIAX2RegistrarHostPort=4569\n");
}

TEST_F(PhoneSettingsTest, SoftphoneSeesOtherWritersAtOnce) {
    ProfileConfig sip = OpenConfig("/SIP");
    EXPECT_EQ(sip.GetString("RegistrarHostName"), "");
    WriteIni("[/SIP]\nRegistrarHostName=from.elsewhere\n");
    // The object was opened before the file existed and still has to return the new value, so a
    // ProfileConfig cannot rely on an earlier read.
    EXPECT_EQ(sip.GetString("RegistrarHostName"), "from.elsewhere");
}

TEST_F(PhoneSettingsTest, SoftphoneRefusesValuesThatWouldAddLines) {
    ProfileConfig sip = OpenConfig("/SIP");
    ASSERT_TRUE(sip.SetString("RegistrarUsername", "bob"));
    testing::internal::CaptureStderr();
    // The line break would end the RegistrarUsername line and turn the rest into a second key. An
    // "=" inside a key is refused too, because reading the line back would split it after "Bad". A
    // refused write leaves the old value in place.
    EXPECT_FALSE(sip.SetString("RegistrarUsername", "eve\nRegistrarHostName=evil.example"));
    EXPECT_FALSE(sip.SetString("Bad=Key", "x"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(sip.GetString("RegistrarUsername"), "bob");
    EXPECT_FALSE(sip.HasKey("RegistrarHostName"));
}

TEST_F(PhoneSettingsTest, SoftphoneWriteToAnUnusableFolderFailsAndReadsGiveDefaults) {
    // A regular file stands where the folder should be, so opening davadizo.ini below it fails for
    // a root user too, which permission bits could not ensure.
    PhoneTempHome::WriteFile(m_home.Root() + "/plainfile", "x");
    SetConfigDirectory(m_home.Root() + "/plainfile");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OpenConfig("/SIP").SetString("RegistrarUsername", "bob"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write"), std::string::npos);
    EXPECT_EQ(OpenConfig("/SIP").GetString("RegistrarUsername", "none"), "none");
}

TEST_F(PhoneSettingsTest, ConfigFolderFromTheCommandAndByDefault) {
    struct Case {
        std::string given;
        std::string folder;
    };
    const Case cases[] = {
        {"/opt/phone", "/opt/phone/"},
        {"/opt/phone/", "/opt/phone/"},
        {"/opt/phone\\", "/opt/phone/"},  // a trailing backslash is a separator
        {"C:\\Talvix\\conf", "C:/Talvix/conf/"},
    };
    // The directory comes back with forward slashes and one "/" at the end, so a file name can be
    // appended directly, as the second check does.
    for (const Case& c : cases) {
        SetConfigDirectory(c.given);
        EXPECT_EQ(GetConfigDirectory(), c.folder) << c.given;
        EXPECT_EQ(GetConfigFilePath(), c.folder + "davadizo.ini");
    }

    // Without a folder given: the per-user application folder, made private.
    const std::string home = m_home.Root() + "/fresh";
    ::setenv("TALVIX_HOME", home.c_str(), 1);
    // TALVIX_HOME is changed before this call because the default folder is derived from it. The
    // destructor of m_home later restores the value from before the test.
    SetConfigDirectory(std::string());
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetConfigFilePath(), home + "/davadizo.ini");
    testing::internal::GetCapturedStderr();
    // The folder did not exist before, so working out the default path must have created it.
    EXPECT_EQ(PhoneTempHome::Mode(home), 0700);
    ASSERT_TRUE(OpenConfig("/SIP").SetString("RegistrarUsername", "bob"));
    EXPECT_EQ(PhoneTempHome::ReadFile(home + "/davadizo.ini"), "[/SIP]\nRegistrarUsername=bob\n");
}

TEST(PhoneSettingsPaths, RelativePathsComeFromTheInstallFolder) {
    // The expected paths below are built from this value, so it is first checked to be a usable
    // absolute path.
    const std::string install = talvix::InstallFolder();
    ASSERT_FALSE(install.empty());
    ASSERT_EQ(install.front(), '/');
    EXPECT_EQ(ResolveInstallPath("sound/ring.wav"), install + "/sound/ring.wav");
    EXPECT_EQ(ResolveInstallPath("sound\\ring.wav"), install + "/sound/ring.wav");
    EXPECT_EQ(ResolveInstallPath("/usr/share/sounds/ring.wav"), "/usr/share/sounds/ring.wav");
    // An empty path stays empty and does not turn into the install folder itself.
    EXPECT_EQ(ResolveInstallPath(""), "");
}

// ---- protected passwords ---------------------------------------------------

TEST_F(PhoneSettingsTest, ProtectedPasswordRoundTripsAndIsNeverStoredInClear) {
    ASSERT_TRUE(OpenConfig("/SIP").SetProtectedString("RegistrarPassword", "s3cret-密码"));
    const std::string text = IniText();
    // The clear text must be nowhere in the file, and the value must carry the PWv1: prefix, which
    // tells a reader to open it and not take it as plain text.
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_NE(text.find("RegistrarPassword=PWv1:"), std::string::npos);
    EXPECT_EQ(OpenConfig("/SIP").GetProtectedString("RegistrarPassword"), "s3cret-密码");

    const std::string keyFile = m_home.Home() + "/secrets.key";
    EXPECT_EQ(talvix::secrets::KeyFilePath(), keyFile);
    // Whoever reads this key can open the stored passwords, hence the owner-only mode. The folder
    // held no key before, so protecting the first password creates one.
    EXPECT_EQ(PhoneTempHome::Mode(keyFile), 0600);
    EXPECT_EQ(PhoneTempHome::ReadFile(keyFile).size(), 32u);

    // The same text protects differently each time (fresh nonce).
    EXPECT_NE(*talvix::secrets::Protect("x"), *talvix::secrets::Protect("x"));
}

TEST_F(PhoneSettingsTest, PlainAndEmptyPasswordsReadBackUnchanged) {
    // Without the PWv1: prefix a value counts as clear text and is returned as it stands.
    WriteIni("[/SIP]\nRegistrarPassword=legacy-clear\n");
    EXPECT_EQ(OpenConfig("/SIP").GetProtectedString("RegistrarPassword"), "legacy-clear");

    ASSERT_TRUE(OpenConfig("/SIP").SetProtectedString("RegistrarPassword", ""));
    // GetString() shows the raw value: an empty password is stored as an empty value, not as
    // protected text, and the key is present, or "missing" would come back.
    EXPECT_EQ(OpenConfig("/SIP").GetString("RegistrarPassword", "missing"), "");
    EXPECT_EQ(OpenConfig("/SIP").GetProtectedString("RegistrarPassword"), "");
}

TEST_F(PhoneSettingsTest, TamperedPasswordReadsEmptyAndIsNotLogged) {
    ASSERT_TRUE(OpenConfig("/SIP").SetProtectedString("RegistrarPassword", "hunter2"));
    const std::string stored = OpenConfig("/SIP").GetString("RegistrarPassword");
    ASSERT_TRUE(talvix::secrets::IsProtected(stored));

    std::string flipped = stored;
    // The sixth character from the end lies before the last base64 group, so the change hits real
    // data and not padding or unused bits.
    char& c = flipped[flipped.size() - 6];
    // 'A' becomes 'B' and anything else becomes 'A', so the character differs whatever it was.
    c = c == 'A' ? 'B' : 'A';
    // Each body keeps the prefix, so it cannot pass as clear text. In the second one, 5 is the
    // length of "PWv1:" and 16 the number of characters kept behind it.
    const std::string bodies[] = {
        flipped,                                  // one character changed
        stored.substr(0, 5 + 16),                 // cut short
        "PWv1:not*base64!",                       // not base64 at all
        "PWv1:",                                  // nothing after the prefix
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        WriteIni("[/SIP]\nRegistrarPassword=" + body + "\n");
        testing::internal::CaptureStderr();
        EXPECT_EQ(OpenConfig("/SIP").GetProtectedString("RegistrarPassword"), "");
        const std::string log = testing::internal::GetCapturedStderr();
        // The message has to name the key, so that the failing setting can be found, but contain
        // neither the stored text nor the password.
        EXPECT_NE(log.find("RegistrarPassword"), std::string::npos);
        // For the bare "PWv1:" the rest is empty, and find() reports an empty string at position
        // 0, so the check would fail without this guard.
        if (body.size() > 5) {
            EXPECT_EQ(log.find(body.substr(5)), std::string::npos);
        }
        EXPECT_EQ(log.find("hunter2"), std::string::npos);
    }

    // A value made with another user's key cannot be opened either.
    WriteIni("[/SIP]\nRegistrarPassword=" + stored + "\n");
    // 32 bytes is the length of a real key, so the failure comes from the key's contents and not
    // its size.
    PhoneTempHome::WriteFile(m_home.Home() + "/secrets.key", std::string(32, 'k'));
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenConfig("/SIP").GetProtectedString("RegistrarPassword"), "");
    testing::internal::GetCapturedStderr();
}

TEST_F(PhoneSettingsTest, NothingIsStoredWhenThePasswordCannotBeProtected) {
    // The key file's place is taken by a folder: no key can be read or made.
    ASSERT_TRUE(talvix::EnsurePrivateFolder(m_home.Home() + "/secrets.key"));
    testing::internal::CaptureStderr();
    // Failing to protect must end in a refusal, not in a fallback that stores the clear text.
    EXPECT_FALSE(OpenConfig("/SIP").SetProtectedString("RegistrarPassword", "hunter2"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("hunter2"), std::string::npos);
    // If no file was written, ReadFile() returns an empty string and the check still holds.
    EXPECT_EQ(IniText().find("hunter2"), std::string::npos);

    // The store logs through wx and the softphone's reader to stderr, so each half of the test
    // needs its own capture.
    LogCapture capture;
    PhoneIniConfig store(wxString::FromUTF8(IniPath()));
    // The last argument allows a new key, so the refusal can only come from the protection step.
    EXPECT_FALSE(store.WriteProtected("/SIP", "SIPProxyPassword", "hunter2", true));
    EXPECT_EQ(store.Read("/SIP", "SIPProxyPassword", "missing"), "missing");
    EXPECT_FALSE(capture.Text().Contains("hunter2"));
}

TEST_F(PhoneSettingsTest, BothReadersShareTheKey) {
    PhoneIniConfig store(wxString::FromUTF8(IniPath()));
    // The password crosses in both directions: the store writes one for the softphone to open,
    // then the softphone writes one for the store.
    ASSERT_TRUE(store.WriteProtected("/SIP", "SIPProxyPassword", "proxy-pw", true));
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(IniText().find("proxy-pw"), std::string::npos);
    EXPECT_EQ(OpenConfig("/SIP").GetProtectedString("SIPProxyPassword"), "proxy-pw");

    ASSERT_TRUE(OpenConfig("/SIP").SetProtectedString("RegistrarPassword", "reg-pw"));
    // A new store is loaded because the first one would not see what the softphone wrote after it.
    PhoneIniConfig reloaded(wxString::FromUTF8(IniPath()));
    ASSERT_TRUE(reloaded.Load(reloaded.GetPath()));
    EXPECT_EQ(reloaded.ReadProtected("/SIP", "RegistrarPassword"), "reg-pw");
    EXPECT_EQ(reloaded.ReadProtected("/SIP", "SIPProxyPassword"), "proxy-pw");
}

TEST_F(PhoneSettingsTest, StoreTamperedPasswordReadsEmptyAndIsNotLogged) {
    WriteIni("[/SIP]\nSIPProxyPassword=PWv1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\nPlain=clear\n");
    PhoneIniConfig store(wxString::FromUTF8(IniPath()));
    ASSERT_TRUE(store.Load(store.GetPath()));
    // Starts after Load(), so the text holds what ReadProtected() logs and nothing from parsing.
    LogCapture capture;
    EXPECT_EQ(store.ReadProtected("/SIP", "SIPProxyPassword"), "");
    EXPECT_TRUE(capture.Text().Contains("SIPProxyPassword"));
    EXPECT_FALSE(capture.Text().Contains("AAAAAAAA"));
    EXPECT_EQ(store.ReadProtected("/SIP", "Plain"), "clear");
}

// ---- the phone API library's store ----------------------------------------

TEST_F(PhoneSettingsTest, StoreParsesItsOwnWay) {
    // Rules that differ from the softphone's reader: names are case-sensitive, the last of several
    // equal keys wins, and a value keeps its leading blank. An indented bracket line does not open
    // a section.
    WriteIni("stray=before any section\n"
             "[/SIP]\n"
             "RegistrarHostName = sip.example\n"
             "RegistrarUsed=1\n"
             "RegistrarUsed=0\n"
             "=no key\n"
             "just text\n"
             "Empty=\n"
             "  [/NotASection]\n"
             "[ SIP ]\n"
             "Key=bare\n"
             "[/sip]\n"
             "Key=lower\n");
    PhoneIniConfig store(wxString::FromUTF8(IniPath()));
    ASSERT_TRUE(store.Load(store.GetPath()));

    struct Case {
        const char* section;
        const char* key;
        const char* expected;  // with default "<none>"
    };
    const Case cases[] = {
        {"/SIP", "stray", "<none>"},                  // before any section
        {"/SIP", "RegistrarHostName", " sip.example"},  // key trimmed, value keeps its leading blank
        {"/SIP", "RegistrarHostName ", "<none>"},
        {"/SIP", "RegistrarUsed", "0"},               // the later line wins
        {"/SIP", "Empty", ""},                        // present and empty
        {"/SIP", "  [/NotASection]", "<none>"},
        {"SIP", "Key", "bare"},                       // blanks inside the brackets go, no "/" added
        {"/SIP", "Key", "<none>"},
        {"/sip", "Key", "lower"},                     // names are case-sensitive
        {"/SIP", "registrarhostname", "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(store.Read(c.section, c.key, "<none>"), c.expected) << c.section << " " << c.key;
}

TEST_F(PhoneSettingsTest, StoreWritesWithAndWithoutCreate) {
    PhoneIniConfig store(wxString::FromUTF8(IniPath()));
    // Load() reports the missing file, yet the store stays usable and starts out empty.
    EXPECT_FALSE(store.Load(store.GetPath()));  // no file yet
    // With false as the last argument a write may change an existing key but not add one, so the
    // same call succeeds once the key is there.
    EXPECT_FALSE(store.Write("/SIP", "SIPProxy", "proxy", false));
    EXPECT_EQ(store.Read("/SIP", "SIPProxy", "<none>"), "<none>");
    EXPECT_TRUE(store.Write("/SIP", "SIPProxy", "proxy", true));
    EXPECT_TRUE(store.Write("/SIP", "SIPProxy", "proxy2", false));
    EXPECT_EQ(store.Read("/SIP", "SIPProxy"), "proxy2");
    // The store writes booleans as 1 and 0, where the softphone writes True and False.
    EXPECT_TRUE(store.WriteBool("/SIP", "RegistrarUsed", 5 != 0, true));  // SetUseSIP with 5
    EXPECT_EQ(store.Read("/SIP", "RegistrarUsed"), "1");
    EXPECT_TRUE(store.WriteBool("/H.323", "GatekeeperMode", false, true));
    EXPECT_EQ(store.Read("/H.323", "GatekeeperMode"), "0");
    EXPECT_TRUE(store.WriteInt("/IAX2", "IAX2RegistrarHostPort", -4569, true));
    EXPECT_EQ(store.Read("/IAX2", "IAX2RegistrarHostPort"), "-4569");

    LogCapture capture;
    EXPECT_FALSE(store.Write("/SIP", "SIPProxyUsername", "eve\n[/General]", true));
    EXPECT_FALSE(store.Write("/SIP", "A=B", "x", true));
    // Loading trims keys, so a key with a leading blank could not be found under its own name
    // after a reload.
    EXPECT_FALSE(store.Write("/SIP", " padded", "x", true));
    EXPECT_EQ(store.Read("/SIP", "SIPProxyUsername", "<none>"), "<none>");
}

TEST_F(PhoneSettingsTest, StoreFlushWritesEveryKeyOnceAndKeepsTheSoftphonesKeys) {
    WriteIni("[/SIP]\nRegistrarHostName=a.example\nRegistrarHostName=b.example\n[/Routes]\n[/General]\nphoneapp=app\n");
    PhoneIniConfig store(wxString::FromUTF8(IniPath()));
    ASSERT_TRUE(store.Load(store.GetPath()));

    // The softphone writes after the store was loaded: a new key and a changed one.
    ASSERT_TRUE(OpenConfig("/SIP").SetString("RegistrarUsername", "bob"));
    ASSERT_TRUE(OpenConfig("/General").SetString("phoneapp", "newer"));

    ASSERT_TRUE(store.WriteInt("/SIP", "RegistrarHostPort", 5060, true));
    // Flush() has to merge into the file as it is now: the store's own change goes in, while keys
    // the softphone changed since Load() keep their newer values.
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(store.Read("/General", "phoneapp"), "app");  // the store read the file once

    PhoneIniConfig after(wxString::FromUTF8(IniPath()));
    ASSERT_TRUE(after.Load(after.GetPath()));
    EXPECT_EQ(after.Read("/SIP", "RegistrarHostPort"), "5060");
    // Of the two lines in the original text the later one counts, and the flush leaves a single
    // line for the key.
    EXPECT_EQ(after.Read("/SIP", "RegistrarHostName"), "b.example");
    EXPECT_EQ(after.Read("/SIP", "RegistrarUsername"), "bob");
    EXPECT_EQ(after.Read("/General", "phoneapp"), "newer");

    const std::string text = IniText();
    // Searching again from at + 1 proves that there is no second copy. If the first search fails,
    // at + 1 wraps to 0 and the second finds nothing either, so one failure is reported, not two.
    for (const char* once : {"[/SIP]\n", "[/Routes]\n", "[/General]\n", "RegistrarHostName=", "RegistrarHostPort=5060\n",
                             "RegistrarUsername=bob\n", "phoneapp="}) {
        const size_t at = text.find(once);
        EXPECT_NE(at, std::string::npos) << once;
        EXPECT_EQ(text.find(once, at + 1), std::string::npos) << once;
    }
    EXPECT_EQ(OpenConfig("/SIP").GetInteger("RegistrarHostPort"), 5060);
    EXPECT_EQ(PhoneTempHome::Mode(IniPath()), 0600);
}

TEST_F(PhoneSettingsTest, StoreFlushCreatesTheFileAndKeepsForeignBytes) {
    PhoneIniConfig store(wxString::FromUTF8(IniPath()));
    store.Write("/SIP", "RegistrarHostName", wxString::FromUTF8("主机"), true);
    store.Write("/Routes", "", "", true);  // refused: no key
    // An empty path means the store's own file, and the Dos type gives CRLF line ends. The refused
    // write left no [/Routes] header behind.
    ASSERT_TRUE(store.Flush(wxEmptyString, wxTextFileType_Dos));
    EXPECT_EQ(IniText(), "[/SIP]\r\nRegistrarHostName=主机\r\n");

    // Bytes that are not UTF-8, written by someone else, survive a flush untouched.
    WriteIni("[/Audio]\nSoundPlayer=\xB2\xE2\xCA\xD4\n");
    ASSERT_TRUE(store.Flush());
    EXPECT_NE(IniText().find("SoundPlayer=\xB2\xE2\xCA\xD4\n"), std::string::npos);

    // Another path: written there, the store's own file is left alone.
    const std::string other = m_home.Root() + "/copy.ini";
    // The copy holds what the store itself knows. [/Audio] is absent because it was put into the
    // file by WriteIni() and not loaded by this store.
    ASSERT_TRUE(store.Flush(wxString::FromUTF8(other)));
    EXPECT_EQ(PhoneTempHome::ReadFile(other), "[/SIP]\nRegistrarHostName=主机\n");
}

TEST_F(PhoneSettingsTest, StoreOfTheProcessLivesInTheApplicationFolder) {
    const std::string home = m_home.Root() + "/process-home";
    ::setenv("TALVIX_HOME", home.c_str(), 1);
    // The variable and the file are in place before GetPhoneConfig() is called, as nothing below
    // loads the store again.
    PhoneTempHome::WriteFile(home + "/davadizo.ini", "[/General]\nphoneapp=talvix-phone\nUsername=bob\n");
    PhoneIniConfig& store = GetPhoneConfig();
    EXPECT_EQ(&store, &GetPhoneConfig());
    EXPECT_EQ(store.GetPath(), wxString::FromUTF8(home + "/davadizo.ini"));
    EXPECT_EQ(GetPhoneAppValue(), "talvix-phone");
    EXPECT_EQ(store.Read("/General", "Username"), "bob");
}

// ---- two processes writing at once -----------------------------------------

enum class Writer { Softphone, Store };

/// Writes `count` keys "<prefix><i>" into "/SIP", each write a full locked update.
void WriteKeys(Writer writer, const std::string& path, const std::string& prefix, int count) {
    // SetString() updates the file by itself, while the store changes only its memory until
    // Flush(), so it flushes in every round to make the two writers overlap. Results are not
    // checked here: a lost write shows when the keys are read back.
    if (writer == Writer::Softphone) {
        ProfileConfig sip(path, "/SIP");
        for (int i = 0; i < count; ++i) sip.SetString(prefix + std::to_string(i), std::to_string(i));
    } else {
        // The store is not loaded first, so the other process's keys survive only if Flush() takes
        // them over from the file.
        PhoneIniConfig store(wxString::FromUTF8(path));
        for (int i = 0; i < count; ++i) {
            store.WriteInt("/SIP", wxString::FromUTF8(prefix + std::to_string(i)), i, true);
            store.Flush();
        }
    }
}

TEST_F(PhoneSettingsTest, TwoProcessesWritingAtOnceLoseNoKey) {
    constexpr int kKeys = 60;
    // Each writer has to cooperate with the other kind and with a second process of its own kind.
    const std::pair<Writer, Writer> pairs[] = {{Writer::Softphone, Writer::Store},
                                               {Writer::Softphone, Writer::Softphone},
                                               {Writer::Store, Writer::Store}};
    for (const auto& [childWriter, parentWriter] : pairs) {
        const std::string path = IniPath();
        ::unlink(path.c_str());
        // The pipe is a starting gate: the child blocks in read() until the parent sends a byte.
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            char byte;
            ::close(go[1]);
            // The child has closed its own write end, so if the parent goes away read() returns 0
            // and the child exits with 3 instead of waiting forever.
            if (::read(go[0], &byte, 1) != 1) ::_exit(3);
            // The child leaves through _exit(), which skips destructors. A normal return would run
            // the one of m_home and delete the folder the parent is still using.
            WriteKeys(childWriter, path, "Child", kKeys);
            ::_exit(0);
        }
        ::close(go[0]);
        ASSERT_EQ(::write(go[1], "g", 1), 1);  // both start together
        ::close(go[1]);
        // Runs before waitpid(), so that both processes write during the same time.
        WriteKeys(parentWriter, path, "Parent", kKeys);
        int status = 0;
        // The child must be finished before the keys are read, or keys it has yet to write would
        // look lost.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        ProfileConfig sip(path, "/SIP");
        // Checks 2 x 60 = 120 keys per pair. A key that one writer overwrote reads as "lost",
        // which matches no expected number.
        for (const char* prefix : {"Child", "Parent"})
            for (int i = 0; i < kKeys; ++i)
                EXPECT_EQ(sip.GetString(prefix + std::to_string(i), "lost"), std::to_string(i)) << prefix << i;
    }
}

}  // namespace
