// The state check of the host functions against the web-service tests'
// servers: by the server's "webserviceurl" link, and by the fallback on the
// sign-in server's address (127.0.0.2, port 9090).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <wx/string.h>

#include "CannedSoapServer.h"
#include "ChatConfig.h"
#include "DaxJabberJob.h"
#include "Dax_xml_Configfile.h"
#include "GeneratedSoapServer.h"
#include "HostMessageFunctions.h"
#include "MyWebManager.h"
#include "imcore_fixture.h"

namespace {

/// Whether `server` has counted `n` requests within a few seconds (it counts
/// after answering).
bool ServedWithin(const GeneratedSoapServer& server, int n) {
    for (int i = 0; i < 500 && server.Served() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return server.Served() == n;
}

/// GetBatchStateImpl's answer, as UTF-8.
std::string StateOf(const wchar_t* names) {
    wchar_t* state = GetBatchStateImpl(names);
    if (!state) return "(null)";
    const std::string text = wxString(state).utf8_string();
    std::free(state);
    return text;
}

class BatchState : public ::testing::Test {
protected:
    void TearDown() override {
        MyWebManager::GetInstance()->SetLinks({});
        DaxJabberJob::Release();
    }
    talvix::test::TempAppHome m_home;
};

TEST_F(BatchState, TheLinkedServiceGetsEscapedNamesAndItsResultIsCut) {
    // The generated server answers the request it got inside <reply>: the
    // names arrive escaped, and without result tags the whole answer is kept.
    GeneratedSoapServer echo;
    ASSERT_TRUE(echo.Start()) << echo.Error();
    MyWebManager::GetInstance()->SetLinks({{"webserviceurl", wxString::FromUTF8(echo.Url())}});
    EXPECT_EQ(StateOf(L"bob,a&b<c>"),
              "<reply><talvix><action type='get'>talvix.action.statecheck</action><body><usernames>bob,a&amp;b&lt;c&gt;"
              "</usernames></body></talvix></reply>");
    EXPECT_TRUE(ServedWithin(echo, 1));

    CannedSoapServer canned;
    ASSERT_TRUE(canned.Start()) << canned.Error();
    MyWebManager::GetInstance()->SetLinks({{"webserviceurl", wxString::FromUTF8(canned.Url())}});
    const struct {
        const char* returned;  // the service's text, escaped as it travels
        const char* state;
    } cases[] = {
        {"&lt;r&gt;&lt;result&gt;bob:1;carol:0&lt;/result&gt;&lt;/r&gt;", "bob:1;carol:0"},
        {"&lt;/result&gt;x&lt;result&gt;y&lt;/result&gt;", "y"},
        {"&lt;/result&gt;x&lt;result&gt;y", "</result>x<result>y"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.returned);
        canned.SetReply(CannedSoapServer::Http200(CannedSoapServer::Envelope(
            std::string("<ns1:requestXMLDataResponse xmlns:ns1=\"http://service.webservice.talvix.org\">"
                        "<requestXMLDataReturn>") +
            c.returned + "</requestXMLDataReturn></ns1:requestXMLDataResponse>")));
        EXPECT_EQ(StateOf(L"bob,carol"), c.state);
    }
    // A server that fails the request: empty.
    canned.SetReply("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(StateOf(L"bob"), "");
}

TEST_F(BatchState, WithoutALinkTheSignInServerAnswersOnPort9090) {
    GeneratedSoapServer fallback;
    ASSERT_TRUE(fallback.Start("127.0.0.2", 9090)) << fallback.Error();
    // Nothing is asked before a sign-in named a server, nor of a link without a host.
    EXPECT_EQ(StateOf(L"bob"), "");
    MyWebManager::GetInstance()->SetLinks({{"webserviceurl", "http:///services/TalvixWebservice"}});
    EXPECT_EQ(StateOf(L"bob"), "");
    MyWebManager::GetInstance()->SetLinks({});
    EXPECT_EQ(fallback.Served(), 0);

    // A sign-in attempt to 127.0.0.2 (nobody answers XMPP there) names the server.
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    Dax_xml_Configfile* profiles = job->GetConfigFile();
    profiles->CreateProfile("alice@127.0.0.2");
    profiles->SelectProfile(profiles->GetFirstProfile());
    job->SetMyPassWord("secret");
    SetConfig_XmppDomain("localhost");
    ASSERT_TRUE(job->JabberSessionConnectForCluster("127.0.0.2", "1"));
    ASSERT_EQ(job->GetServerAddress(), "127.0.0.2");
    EXPECT_EQ(StateOf(L"bob"),
              "<reply><talvix><action type='get'>talvix.action.statecheck</action><body><usernames>bob"
              "</usernames></body></talvix></reply>");
    EXPECT_TRUE(ServedWithin(fallback, 1));
}

}  // namespace
