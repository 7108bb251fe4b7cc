// What the browser windows do to addresses before using them: the URL
// checker, the user placeholders, labels, the label registry and dial numbers.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "BrowserAddress.h"
#include "BrowserLabelRegistry.h"
#include "ChatHelpers.h"
#include "DaxJabberJob.h"
#include "MyWebManager.h"
#include "WebUrlChecker.h"

namespace {

class AddressTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TALVIX_DATA_DIR", TALVIX_TEST_DATA_DIR, 1);
        MyWebManager::GetInstance()->Clear();
        MyWebManager::GetInstance()->SetLinks(
            {{"portal", "http://portal.example.org:8080/app/index.jsp"}, {"mail", "https://mail.example.org"}});
        DaxJabberJob::GetInstance()->SetMyJid("alice@example.org/pc");
        DaxJabberJob::GetInstance()->SetMyPassWord("p&ss w/rd");
        chatkernel::SetSessionToken("SESSION42");
    }
    void TearDown() override {
        MyWebManager::GetInstance()->Clear();
        chatkernel::SetSessionToken(wxString());
    }
};

TEST_F(AddressTest, ParsesOriginsAsBrowsersReadThem) {
    struct Case {
        const char* url;
        bool ok;
        const char* scheme;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"http://Portal.Example.org/x", true, "http", "portal.example.org", 80},
        {"HTTPS://mail.example.org", true, "https", "mail.example.org", 443},
        {"http://portal.example.org:8080?q=1", true, "http", "portal.example.org", 8080},
        {"http://portal.example.org@evil.test/", true, "http", "evil.test", 80},
        {"http://evil.test\\@portal.example.org/", true, "http", "evil.test", 80},
        {"http://evil.test#@portal.example.org/", true, "http", "evil.test", 80},
        {"http://[::1]:9000/", true, "http", "[::1]", 9000},
        {"http://portal.example.org:0/", false, "", "", 0},
        {"http://portal.example.org:99999/", false, "", "", 0},
        {"http://portal.example.org:80x/", false, "", "", 0},
        {"http://por%74al.example.org/", false, "", "", 0},
        {"http:portal.example.org", false, "", "", 0},
        {"http:\\\\portal.example.org", false, "", "", 0},
        {" http://portal.example.org/", false, "", "", 0},
        {"http://portal.example.org/a b", true, "http", "portal.example.org", 80},
        {"http://portal.exam\tple.org/", false, "", "", 0},
        {"http://evil.test\n.portal.example.org/", false, "", "", 0},
        {"javascript:alert(1)//http://portal.example.org/", false, "", "", 0},
        {"file:///etc/passwd", false, "", "", 0},
        {"ftp://portal.example.org/", false, "", "", 0},
        {"http:///path", false, "", "", 0},
        {"", false, "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        WebOrigin o;
        ASSERT_EQ(WebUrlChecker::Parse(c.url, &o), c.ok);
        EXPECT_EQ(WebUrlChecker::IsWebAddress(c.url), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(o.scheme, c.scheme);
        EXPECT_EQ(o.host, c.host);
        EXPECT_EQ(o.port, c.port);
    }
}

TEST_F(AddressTest, TrustsOnlyConfiguredOriginsAndOwnLocalPages) {
    const wxString install = wxFileName::DirName(TALVIX_TEST_DATA_DIR).GetPath();
    struct Case {
        wxString url;
        bool trusted;
        bool bridge;
    };
    const Case cases[] = {
        {"http://portal.example.org:8080/other/page.html", true, true},
        {"http://PORTAL.example.org:8080", true, true},
        {"http://portal.example.org/", false, false},        // another port
        {"https://portal.example.org:8080/", false, false},  // another scheme
        {"https://mail.example.org/inbox", true, true},
        {"http://portal.example.org.evil.test:8080/", false, false},
        {"http://portal.example.org:8080@evil.test/", false, false},
        {"about:blank", false, true},
        {"file://" + install + "/locale/en/talvix_localerr.html", false, true},
        {"file://" + install + "/locale/../locale/en/x.html?a#b", false, true},
        {"file://" + install + "/../secret.html", false, false},
        {"file://" + install + "/%2e%2e/secret.html", false, false},
        {"file:///etc/passwd", false, false},
        {"about:srcdoc", false, false},
        {"data:text/html,hi", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(WebUrlChecker::IsTrustedOrigin(c.url), c.trusted);
        EXPECT_EQ(WebUrlChecker::IsBridgeAllowed(c.url), c.bridge);
    }
    MyWebManager::GetInstance()->Clear();
    EXPECT_FALSE(WebUrlChecker::IsTrustedOrigin("http://portal.example.org:8080/"));
}

TEST_F(AddressTest, PlaceholdersFilledOnlyBehindTrustedHosts) {
    const wxString all = "talvix_user_name/talvix_user_password/talvix_user_key/talvix_session_id";
    struct Case {
        wxString in;
        BrowserAddress::Use use;
        wxString out;
    };
    const wxString base = "http://portal.example.org:8080/";
    const wxString secure = "https://mail.example.org/";
    const Case cases[] = {
        {secure + "?u=" + all, BrowserAddress::kPageCall, secure + "?u=alice/p&ss w/rd/p%26ss%20w%2Frd/SESSION42"},
        {secure + "?u=" + all, BrowserAddress::kNavigate,
         secure + "?u=alice/talvix_user_password/p%26ss%20w%2Frd/talvix_session_id"},
        // A trusted http address gets no password in clear, nor its key.
        {base + "?u=" + all, BrowserAddress::kPageCall,
         base + "?u=alice/talvix_user_password/talvix_user_key/SESSION42"},
        {base + "?u=" + all, BrowserAddress::kNavigate,
         base + "?u=alice/talvix_user_password/talvix_user_key/talvix_session_id"},
        {base + "a?x=talvix_user_name&y=talvix_user_name", BrowserAddress::kNavigate, base + "a?x=alice&y=alice"},
        // Foreign origins keep their placeholders: nothing of the user leaves.
        {"http://evil.test/?p=talvix_user_password&k=talvix_user_key", BrowserAddress::kPageCall,
         "http://evil.test/?p=talvix_user_password&k=talvix_user_key"},
        {"http://portal.example.org:8080@evil.test/?talvix_user_key", BrowserAddress::kPageCall,
         "http://portal.example.org:8080@evil.test/?talvix_user_key"},
        {"javascript:location='http://evil.test/'+'talvix_user_password'", BrowserAddress::kPageCall,
         "javascript:location='http://evil.test/'+'talvix_user_password'"},
        {"https://mail.example.org/talvix_session_id", BrowserAddress::kPageCall, "https://mail.example.org/SESSION42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(BrowserAddress::FillPlaceholders(c.in, c.use), c.out);
    }
    // A trusted name never reaches into the host part.
    EXPECT_EQ(BrowserAddress::FillPlaceholders("http://talvix_user_name.example.org/talvix_user_name",
                                               BrowserAddress::kPageCall, "x", "", "", ""),
              "http://talvix_user_name.example.org/x");
}

TEST_F(AddressTest, OnlyWhatTheClientFilledInTurnsBackIntoThePlaceholder) {
    // The page asked for `asked`; the engine then reports `visited`.
    struct Case {
        const char* password;
        const char* asked;
        const char* visited;
        const char* shown;
    };
    const Case cases[] = {
        // Ordinary addresses holding the password's characters stay as they are.
        {"1", "list?page=1&year=2021", "list?page=1&year=2021", "list?page=1&year=2021"},
        {"1", "a?p=talvix_user_password", "list?page=1&year=2021", "list?page=1&year=2021"},
        {"1234", "orders/12345", "orders/12345", "orders/12345"},
        {"1234", "a?p=talvix_user_password", "orders/12345", "orders/12345"},
        {"a", "a?p=talvix_user_password", "a?p=a&q=a", "a?p=a&q=a"},
        // The filled address itself, as sent or as the engine encodes it.
        {"1234", "a?p=talvix_user_password&n=1234", "a?p=1234&n=1234", "a?p=talvix_user_password&n=1234"},
        {"s3cret pw", "a?p=talvix_user_password", "a?p=s3cret pw", "a?p=talvix_user_password"},
        {"s3cret pw", "a?p=talvix_user_password", "a?p=s3cret%20pw", "a?p=talvix_user_password"},
        {"p\"<w>", "a?p=talvix_user_password", "a?p=p%22%3Cw%3E", "a?p=talvix_user_password"},
        {"pw", "a?p=talvix_user_password&k=talvix_user_key", "a?p=pw&k=pw",
         "a?p=talvix_user_password&k=talvix_user_key"},
        {"pw", "?p=talvix_user_password", "?p=pw", "?p=talvix_user_password"},
        // As the engine normalises it: dot segments, "\\", escapes, a fragment.
        {"pw", "x/../a?p=talvix_user_password", "a?p=pw", "x/../a?p=talvix_user_password"},
        {"pw", "x/./y/..\\a?p=talvix_user_password", "x/a?p=pw", "x/./y/..\\a?p=talvix_user_password"},
        {"pw", "%61?p=talvix_user_password", "a?p=pw", "%61?p=talvix_user_password"},
        {"pw", "a?p=talvix_user_password", "a?p=pw#top", "a?p=talvix_user_password#top"},
        {"pw", "a?p=talvix_user_password#x", "a?p=pw#top", "a?p=talvix_user_password#top"},
        {"pw", "a#p=talvix_user_password", "a#p=pw", "a#p=talvix_user_password"},
        {"s3cret pw", "a#p=talvix_user_password", "a#p=s3cret%20pw", "a#p=talvix_user_password"},
        {"pw", "a#p=talvix_user_password", "a#other", "a#other"},
        {"pw", "a#p=talvix_user_password", "a", "a"},
        {"p#w", "a?p=talvix_user_password", "a?p=p#w", "a?p=talvix_user_password"},
        {"p\tw\n", "a?p=talvix_user_password", "a?p=pw", "a?p=talvix_user_password"},
        // Where the page then went keeps its own address.
        {"pw", "a?p=talvix_user_password", "b", "b"},
        {"pw", "a?p=talvix_user_password", "a?p=pw&more", "a?p=pw&more"},
        {"pw", "x/a?p=talvix_user_password", "a?p=pw", "a?p=pw"},
    };
    const wxString secure = "https://mail.example.org/";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.password) + " " + c.asked + " " + c.visited);
        DaxJabberJob::GetInstance()->SetMyPassWord(wxString::FromUTF8(c.password));
        const BrowserAddress::Filled filled = BrowserAddress::FillKeepingForm(secure + c.asked, BrowserAddress::kPageCall);
        EXPECT_EQ(filled.address, BrowserAddress::FillPlaceholders(secure + c.asked, BrowserAddress::kPageCall));
        EXPECT_EQ(BrowserAddress::Shown(secure + c.visited, filled), secure + c.shown);
    }
    // The origin as the engine writes it: scheme and host in lower case, the
    // scheme's own port left out; another port is another address.
    DaxJabberJob::GetInstance()->SetMyPassWord("pw");
    const BrowserAddress::Filled ported =
        BrowserAddress::FillKeepingForm("HTTPS://Mail.Example.org:443/a/../b?p=talvix_user_password",
                                        BrowserAddress::kPageCall);
    ASSERT_NE(ported.address, ported.kept);
    EXPECT_EQ(BrowserAddress::Shown("https://mail.example.org/b?p=pw", ported), ported.kept);
    EXPECT_EQ(BrowserAddress::Shown("https://mail.example.org:8443/b?p=pw", ported),
              "https://mail.example.org:8443/b?p=pw");
    EXPECT_EQ(BrowserAddress::Shown("http://mail.example.org/b?p=pw", ported), "http://mail.example.org/b?p=pw");

    // An address of an untrusted origin was never filled: nothing to turn back.
    const BrowserAddress::Filled foreign =
        BrowserAddress::FillKeepingForm("https://evil.test/?p=pw", BrowserAddress::kPageCall);
    EXPECT_EQ(BrowserAddress::Shown("https://evil.test/?p=pw", foreign), "https://evil.test/?p=pw");
}

TEST(BrowserLabels, LabelTextAndRegistry) {
    struct Case {
        const char* address;
        bool present;
        const char* label;
    };
    const Case cases[] = {
        {"http://h/p?label_id=crm&x=1", true, "crm"},
        {"http://h/p?a=1&label_id=crm", true, "crm"},
        {"http://h/p?label_id=&x=1", true, ""},
        {"http://h/p?label_id=Crm#top", true, "Crm#top"},
        {"http://h/p?label=crm", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        bool present = !c.present;
        EXPECT_EQ(BrowserAddress::LabelOf(c.address, &present), c.label);
        EXPECT_EQ(present, c.present);
    }
    // The registry holds pointers only: stand-ins are enough here.
    auto* first = reinterpret_cast<wxIEPanel*>(0x1000);
    auto* second = reinterpret_cast<wxIEPanel*>(0x2000);
    BrowserLabelRegistry::Register("crm", first);
    BrowserLabelRegistry::Register("crm", second);
    EXPECT_EQ(BrowserLabelRegistry::Find("crm"), second);
    EXPECT_EQ(BrowserLabelRegistry::Find("CRM"), nullptr);
    EXPECT_FALSE(BrowserLabelRegistry::Unregister("crm", first));  // the later panel keeps it
    EXPECT_EQ(BrowserLabelRegistry::Find("crm"), second);
    EXPECT_TRUE(BrowserLabelRegistry::Unregister("crm", second));
    EXPECT_EQ(BrowserLabelRegistry::Find("crm"), nullptr);
}

TEST(BrowserDial, OnlyDialCharactersReachThePhone) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"8001234", "8001234"},
        {"+86 (10) 1234-5678", "+861012345678"},
        {"*72#", "*72#"},
        {"010.1234", "0101234"},
        {"12+34", ""},
        {"123;reboot", ""},
        {"sip:evil@host", ""},
        {"123\n456", ""},
        {"", ""},
        {"+", ""},
        {"-- ()", ""},
        {"123456789012345678901234567890123", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(BrowserAddress::DialNumber(wxString::FromUTF8(c.in)), wxString::FromUTF8(c.out));
    }
}

}  // namespace
