// Rules of the main panel's actions that need no window: the voice
// configuration the server sends and the forum-section address.
#include <gtest/gtest.h>

#include "ChatWindowConfig.h"
#include "DaxFrmMain.h"
#include "IQSystemConfigProvider.h"
#include "SectionManager.h"
#include "SystemConfigManage.h"
#include "WeatherManager.h"
#include "wxXml2.h"

namespace {
// A fatal assertion cannot be used in a function that returns a value, so broken XML is recorded
// as a failure and the document is returned anyway. Without the check, a typing error in a table
// row could pass for a refused reply.
wxXml2Document Parse(const wxString& xml) {
    wxXml2Document doc;
    EXPECT_TRUE(doc.LoadFromString(xml)) << xml;
    return doc;
}

// The values differ from those in the replies and from the default port 5060, so a field that was
// wrongly overwritten shows up.
VoiceConfig Known() {
    VoiceConfig v;
    v.host = "old.example.org";
    v.port = 5070;
    v.password = "old";
    return v;
}
}  // namespace

TEST(VoiceReplies, SoundOnesAreTakenHostileOnesChangeNothing) {
    // For refused rows the last three columns are unused. A missing port becomes 5060, not the
    // 5070 held before. An empty password is accepted, an empty registrar is not. Ports 0 and
    // 65536 lie just outside the valid range, and "50x" shows that leading digits are not enough.
    // In the last password the character reference becomes a real line break once the XML is
    // parsed.
    const struct {
        const char* query;
        bool taken;
        const char* host;
        int port;
        const char* password;
    } cases[] = {
        {"<voice registrar='sip.example.org' port='5080' password='s3cret'/>", true, "sip.example.org", 5080,
         "s3cret"},
        {"<voice registrar='127.0.0.2' password=''/>", true, "127.0.0.2", 5060, ""},
        {"<voice registrar='[::1]' port='5060' password='p'/>", true, "[::1]", 5060, "p"},
        {"<voice registrar='' port='5060' password='p'/>", false, "", 0, ""},
        {"<voice registrar='a/b' port='5060' password='p'/>", false, "", 0, ""},
        {"<voice registrar='host name' port='5060' password='p'/>", false, "", 0, ""},
        {"<voice registrar='h' port='0' password='p'/>", false, "", 0, ""},
        {"<voice registrar='h' port='65536' password='p'/>", false, "", 0, ""},
        {"<voice registrar='h' port='50x' password='p'/>", false, "", 0, ""},
        {"<voice registrar='h' port='5060' password='a/b'/>", false, "", 0, ""},
        {"<voice registrar='h' port='5060' password='a\\b'/>", false, "", 0, ""},
        {"<voice registrar='h' port='5060' password='a&#10;b'/>", false, "", 0, ""},
        {"<other registrar='h'/>", false, "", 0, ""},
    };
    for (const auto& c : cases) {
        // The manager is shared by the whole process, so each row starts again from the known
        // values and not from what the last accepted row left.
        SystemConfigManage::GetInstance()->SetVoiceConfig(Known());
        const wxXml2Document doc =
            Parse(wxString("<query xmlns='jabber:iq:talvix:systemconfig'>") + c.query + "</query>");
        EXPECT_EQ(IQSystemConfigProvider::TakeVoice(doc.GetRoot()), c.taken) << c.query;
        const VoiceConfig& now = SystemConfigManage::GetInstance()->GetVoiceConfig();
        // A reply counts as a whole or not at all. With port 65536 the host "h" must not be taken
        // either: the result stays old.example.org, 5070 and "old".
        const VoiceConfig expected = c.taken ? VoiceConfig{c.host, c.port, c.password} : Known();
        EXPECT_EQ(now.host, expected.host) << c.query;
        EXPECT_EQ(now.port, expected.port) << c.query;
        EXPECT_EQ(now.password, expected.password) << c.query;
    }
    // The password has 129 harmless characters, so it is its length that gets it refused. It is
    // built here because a literal of that size would be unreadable in the table.
    const wxString longPassword(129, 'x');
    SystemConfigManage::GetInstance()->SetVoiceConfig(Known());
    const wxXml2Document doc = Parse("<query><voice registrar='h' password='" + longPassword + "'/></query>");
    EXPECT_FALSE(IQSystemConfigProvider::TakeVoice(doc.GetRoot()));
    EXPECT_EQ(SystemConfigManage::GetInstance()->GetVoiceConfig().password, "old");

    // Without a registrar the deployment has no soft phone.
    SystemConfigManage::GetInstance()->SetVoiceConfig(VoiceConfig());
    EXPECT_FALSE(GetAddPhoneFunction());
    SystemConfigManage::GetInstance()->SetVoiceConfig(Known());
    EXPECT_TRUE(GetAddPhoneFunction());
    // Leaves the shared manager without a registrar, so that later tests in the same process do
    // not find a soft phone configured.
    SystemConfigManage::GetInstance()->SetVoiceConfig(VoiceConfig());
}

TEST(ForumSections, AddressCarriesEncodedValuesBeforeAnyFragment) {
    // The parameters start with "?" or, if the address already has a query, with "&". A fragment
    // moves behind them: "f#top" with section "7 8" gives "f?section=7%208&name=x#top". The "&" in
    // "A&B" becomes %26, as it would otherwise begin another parameter. Without a forum address
    // the result is empty.
    const struct {
        const char* bbs;
        const char* section;
        const char* name;
        const char* address;
    } cases[] = {
        {"", "7", "News", ""},
        {"https://bbs.example.org/forum", "7", "News", "https://bbs.example.org/forum?section=7&name=News"},
        {"https://bbs.example.org/f?u=1", "7", "A&B", "https://bbs.example.org/f?u=1&section=7&name=A%26B"},
        {"https://bbs.example.org/f#top", "7 8", "x", "https://bbs.example.org/f?section=7%208&name=x#top"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SectionManager::SectionAddress(c.bbs, c.section, c.name), c.address) << c.bbs;
}

TEST(WeatherReplies, SoundOnesAreKeptHostileOnesChangeNothing) {
    WeatherManager* weather = WeatherManager::GetInstance();
    // A night needs both its code and its text or neither: two empty values pass, "Rain" without a
    // code does not. Code "12" is accepted and "12345" is not. In the row with two days where
    // tomorrow's code is "x", today is sound, yet the whole reply is refused.
    const struct {
        const char* days;
        bool taken;
    } cases[] = {
        {"<day name='today' code='3' text='Cloudy' nightcode='' night=''/>", true},
        {"<day name='today' code='3' text='Cloudy' nightcode='12' night='Rain'/><day name='tomorrow' code='1'/>", true},
        {"<day name='today' code='../x' text='Cloudy'/>", false},
        {"<day name='today' code='12345'/>", false},
        {"<day name='today' code=''/>", false},
        {"<day name='' code='1'/>", false},
        {"<day name='today' code='1' night='Rain'/>", false},
        {"<day name='today' code='1'/><day name='tomorrow' code='x'/>", false},
        {"<other/>", false},
    };
    for (const auto& c : cases) {
        weather->Clear();
        wxXml2Document known;
        ASSERT_TRUE(known.LoadFromString("<query><day name='today' code='7' text='Known'/></query>"));
        // The known forecast goes in through the same method that is being tested, so the test
        // stops here if even a plain reply is not accepted.
        ASSERT_TRUE(weather->TakeReply(known.GetRoot()));
        wxXml2Document doc;
        ASSERT_TRUE(doc.LoadFromString(wxString("<query xmlns='jabber:iq:talvix:weather'>") + c.days + "</query>"));
        EXPECT_EQ(weather->TakeReply(doc.GetRoot()), c.taken) << c.days;
        const wxArrayString* today = weather->GetWeatherInfo("today");
        ASSERT_NE(today, nullptr) << c.days;
        // The first string is the day's code. Accepted rows must therefore give today the code 3,
        // and a new one has to do the same; refused rows must still show the 7 from the known
        // forecast.
        EXPECT_EQ((*today)[0], c.taken ? "3" : "7") << c.days;
    }
    weather->Clear();
    EXPECT_EQ(weather->GetWeatherInfo("today"), nullptr);
}

TEST(WeatherPage, UserIsEncodedAndPlacedBeforeTheFragment) {
    // The user name follows the same rules as the forum values: "&" or "?" depending on an
    // existing query, before any fragment, and with a space written as %20 and not as a plus sign.
    // Without a page address there is nothing to open, whatever the user.
    const struct {
        const char* page;
        const char* user;
        const char* address;
    } cases[] = {
        {"", "alice", ""},
        {"https://w.example.org/more", "alice", "https://w.example.org/more?username=alice"},
        {"https://w.example.org/more?city=1", "a&b", "https://w.example.org/more?city=1&username=a%26b"},
        {"https://w.example.org/more#now", "a b", "https://w.example.org/more?username=a%20b#now"},
    };
    for (const auto& c : cases) EXPECT_EQ(DaxFrmMain::WeatherPageAddress(c.page, c.user), c.address) << c.page;
}

TEST(WorkModeReplies, RoleAndCallCentreAreTakenOnlyWhenWellFormed) {
    // The call-centre switch may be missing without harm to the role, as the second row shows.
    // Roles "12" and "-1" are not taken, nor is "yes" as a switch. The 0 and false expected there
    // are the values each row starts from.
    const struct {
        const char* mode;
        int role;
        bool callCentre;
    } cases[] = {
        {"<workmode role='2' callcenter='true'/>", 2, true},
        {"<workmode role='1'/>", 1, false},
        {"<workmode role='12' callcenter='yes'/>", 0, false},
        {"<workmode role='-1' callcenter=''/>", 0, false},
        {"<other role='2' callcenter='true'/>", 0, false},
    };
    for (const auto& c : cases) {
        SetMyUserRole(0);
        SetEnableCallCenter(false);
        wxXml2Document doc;
        ASSERT_TRUE(doc.LoadFromString(wxString("<query>") + c.mode + "</query>"));
        IQSystemConfigProvider::TakeWorkMode(doc.GetRoot());
        EXPECT_EQ(GetMyUserRole(), c.role) << c.mode;
        EXPECT_EQ(GetEnableCallCenter(), c.callCentre) << c.mode;
    }
    // Role and switch outlive the test, so they are put back for whatever runs next in the
    // process.
    SetMyUserRole(0);
    SetEnableCallCenter(false);
}

TEST(AdviceAndFileServiceReplies, OnlyPlainAddressesAndKnownSwitchesAreTaken) {
    SystemConfigManage* config = SystemConfigManage::GetInstance();
    // A comma could bring in a second recipient, and "?" or a line break could add more than an
    // address, so these leave the old one in place. For the file service "false" switches the flag
    // off, while an unknown word such as "no" or a missing attribute changes nothing.
    const struct {
        const char* elements;
        const char* advice;  // after a start from "old@example.org"
        bool newVersion;     // after a start from true
    } cases[] = {
        {"<advice email='advice@example.org'/>", "advice@example.org", true},
        {"<advice email='a@b?body=x'/>", "old@example.org", true},
        {"<advice email='a@b,c@d'/>", "old@example.org", true},
        {"<advice email='x&#10;@example.org'/>", "old@example.org", true},
        {"<advice email=''/>", "old@example.org", true},
        {"<filetransfer resume='false'/>", "old@example.org", false},
        {"<filetransfer resume='no'/>", "old@example.org", true},
        {"<filetransfer/><advice/>", "old@example.org", true},
    };
    for (const auto& c : cases) {
        // Both settings start from values that differ from what an accepted row sets, so a change
        // and a refusal cannot look alike.
        config->SetAdviceEmail("old@example.org");
        config->SetNewVersion(true);
        wxXml2Document doc;
        ASSERT_TRUE(doc.LoadFromString(wxString("<query>") + c.elements + "</query>"));
        IQSystemConfigProvider::TakeAdviceAndFileService(doc.GetRoot());
        EXPECT_EQ(config->GetAdviceEmail(), c.advice) << c.elements;
        EXPECT_EQ(config->IsNewVersion(), c.newVersion) << c.elements;
    }
    config->SetAdviceEmail("");
    config->SetNewVersion(true);
}
