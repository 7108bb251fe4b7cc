// The origin rule of the page bridge over odd addresses: only the exact
// origins (scheme, host, port) the server handed the client or the settings
// list are trusted, however an address spells them.
#include <stdlib.h>

#include <gtest/gtest.h>

#include "ChatConfig.h"
#include "DaxJabberJob.h"
#include "MyWebManager.h"
#include "WebUrlChecker.h"

namespace {

class WebOriginTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char dir[] = "/tmp/talvix-weborigins-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        setenv("TALVIX_HOME", dir, 1);
    }
    void SetUp() override {
        MyWebManager* web = MyWebManager::GetInstance();
        web->Clear();
        web->SetLinks({{"portal", "http://portal.example.org:8080/app/index.jsp"}, {"mail", "https://mail.example.org"}});
        web->AddServerAddress("https://apps.example.org:8443/pushed/app.html");
        web->AddServerAddress("javascript:alert(1)");  // refused: no web address
        SetConfig_TrustedWebOrigins(" http://intra.example.org/ ;https://xn--bcher-kva.example;;file:///etc ");
        // The XMPP server's own host grants nothing by itself.
        DaxJabberJob::GetInstance()->SetMyJid("alice@portal.example.org/pc");
    }
    void TearDown() override {
        MyWebManager::GetInstance()->Clear();
        SetConfig_TrustedWebOrigins(wxString());
    }
};

TEST_F(WebOriginTest, OnlyExactOriginsAreTrusted) {
    struct Case {
        const char* url;
        bool trusted;
    };
    const Case cases[] = {
        {"http://portal.example.org:8080/other", true},
        {"HTTP://PORTAL.Example.ORG:8080", true},                 // upper case
        {"http://portal.example.org:08080/", true},               // the same port written longer
        {"http://portal.example.org/", false},                    // the default port is another port
        {"http://portal.example.org:9090/", false},               // the server's host, another port
        {"https://portal.example.org:8080/", false},              // another scheme
        {"http://portal.example.org.:8080/", false},              // a trailing dot is another host
        {"http://portal.example.org:8080./", false},
        {"http://user:pw@portal.example.org:8080/", true},        // user info is no part of the origin
        {"http://evil.test@portal.example.org:8080/", true},
        {"http://portal.example.org:8080@evil.test/", false},
        {"http://portal.example.org:8080\\@evil.test/", true},    // the browser's host is the portal
        {"http://portal.example.org%2e:8080/", false},
        {"http://portal.example.org.evil.test:8080/", false},
        {"http://evil.test/#http://portal.example.org:8080/", false},
        {"https://mail.example.org:443/inbox", true},             // the default port written out
        {"https://mail.example.org:444/", false},
        {"http://mail.example.org/", false},                      // http is not https
        {"https://apps.example.org:8443/other.html", true},       // handed by the server
        {"https://apps.example.org/", false},
        {"http://intra.example.org:80/a", true},                  // listed in the settings
        {"https://intra.example.org/", false},
        {"https://xn--bcher-kva.example/", true},                  // a listed IDN in its ASCII form
        {"https://b\xc3\xbc" "cher.example/", false},            // the same name unconverted is refused
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"about:blank", false},
        {"", false},
        {"http://[::1]:8080/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(WebUrlChecker::IsTrustedOrigin(wxString::FromUTF8(c.url)), c.trusted);
    }
    MyWebManager::GetInstance()->Clear();
    EXPECT_FALSE(WebUrlChecker::IsTrustedOrigin("https://apps.example.org:8443/"));
    EXPECT_TRUE(WebUrlChecker::IsTrustedOrigin("http://intra.example.org/"));
}

}  // namespace
