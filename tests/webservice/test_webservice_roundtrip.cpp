// The web-service client against the server side generated from the same
// contract: every result kind there and back, result lifetime, and https.
#include <gtest/gtest.h>

#include <fstream>

#include "GeneratedSoapServer.h"
#include "prosody_server.h"
#include "ws_test_helpers.h"

namespace {

// Starts a fresh generated server for each test and points a plain-HTTP client at it. The server
// is declared first, so the client is destroyed while the server still exists. The endpoint is set
// in SetUp, once the server has started, and a failed start ends the test before its body runs.
class WebserviceRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.Start()) << m_server.Error();
        m_client.SetEndpoint(m_server.Url());
    }
    GeneratedSoapServer m_server;
    WebserviceClient m_client{TestSettings()};
};

TEST_F(WebserviceRoundTrip, EveryResultKind) {
    int sum = 0;
    EXPECT_EQ(m_client.ns1__add(40, 2, sum), SOAP_OK);
    EXPECT_EQ(sum, 42);

    bool local = false;
    EXPECT_EQ(m_client.ns1__check_USCOREIP(L"127.0.0.1", local), SOAP_OK);
    EXPECT_TRUE(local);
    // The flag is still true from the call before, so a false afterwards shows that the reply
    // really overwrote it.
    EXPECT_EQ(m_client.ns1__check_USCOREIP(L"10.0.0.1", local), SOAP_OK);
    EXPECT_FALSE(local);

    std::wstring reply;
    // The ampersand, quotes, angle brackets and a non-ASCII character must survive escaping and
    // encoding both ways; the server wraps what it received in a reply element.
    EXPECT_EQ(m_client.ns1__requestXMLData(L"<q a=\"&\">\u4e2d</q>", reply), SOAP_OK);
    EXPECT_EQ(reply, L"<reply><q a=\"&\">\u4e2d</q></reply>");

    ns1__getUserResponse user;
    EXPECT_EQ(m_client.ns1__getUser(L"bob", user), SOAP_OK);
    // The expected text is UTF-8 bytes. The literal is split before "code" because c is a hex
    // digit and would be read as part of the \xaf escape.
    EXPECT_EQ(RenderUser(user._getUserReturn), "bob/33/1/\xc3\x9cn\xc3\xaf" "code <&> bob");

    ns1__getUserListResponse users;
    EXPECT_EQ(m_client.ns1__getUserList(L"4", users), SOAP_OK);
    // The null at index 2 keeps its slot, so u3 stays at index 3 and the size is still 4.
    EXPECT_EQ(RenderUsers(users._getUserListReturn), "[4] u0,u1,null,u3");

    ns1__getUserBindGroupsResponse groups;
    EXPECT_EQ(m_client.ns1__getUserBindGroups(L"g", groups), SOAP_OK);
    EXPECT_EQ(RenderStrings(groups._getUserBindGroupsReturn), "[2] g-a,g-b");

    ns1__getUserEncryptMapResponse map;
    EXPECT_EQ(m_client.ns1__getUserEncryptMap(L"x", L"y", map), SOAP_OK);
    // One map carries an int, a string and a whole user, so each value has to arrive with its own
    // type.
    EXPECT_EQ(RenderMap(map._getUserEncryptMapReturn),
              "[3] string:k0=int:42,string:k1=string:xy,string:k2=user:x/7/1/\xc3\x9cn\xc3\xaf" "code <&> x");

    ns1__printResponse printed;
    EXPECT_EQ(m_client.ns1__print(printed), SOAP_OK);
}

TEST_F(WebserviceRoundTrip, ArraysWithSharedAndNullEntriesArrive) {
    std::wstring text = L"hi";
    ns2__TalvixMessage m;
    m.msgContent = &text;
    // The same message stands at both ends with a null between. Three slots go out and the server
    // counts 2: the shared message counts twice and the null not at all.
    ns2__TalvixMessage* entries[] = {&m, nullptr, &m};
    ArrayOf_USCOREtns1_USCORETalvixMessage list;
    list.__ptr = entries;
    list.__size = 3;
    int count = 0;
    EXPECT_EQ(m_client.ns1__sendMessages(&list, count), SOAP_OK);
    EXPECT_EQ(count, 2);
}

TEST_F(WebserviceRoundTrip, ServerFaultIsReadable) {
    ns1__getUserResponse user;
    EXPECT_EQ(m_client.ns1__getUser(L"", user), SOAP_CLI_FAULT);
    // A fault leaves the result pointer null, so callers must check the status before following
    // it.
    EXPECT_EQ(user._getUserReturn, nullptr);
    EXPECT_EQ(m_client.FaultCode(), "SOAP-ENV:Client");
    EXPECT_EQ(m_client.FaultText(), "no such user");
    // An operation the server does not offer.
    int r = 0;
    EXPECT_NE(m_client.ns1__syncAll(r), SOAP_OK);
}

TEST_F(WebserviceRoundTrip, ResultsLiveUntilTheProxyGoes) {
    // Run under ASan: the first result is read after later calls, and all of
    // them are released with the proxy.
    auto proxy = std::make_unique<WebserviceClient>(TestSettings());
    proxy->SetEndpoint(m_server.Url());
    ns1__getUserResponse first, second;
    ASSERT_EQ(proxy->ns1__getUser(L"first", first), SOAP_OK);
    ns1__getUserListResponse users;
    // Thirty more entries are received between the two user calls, which would expose a first
    // result whose memory was reused.
    ASSERT_EQ(proxy->ns1__getUserList(L"30", users), SOAP_OK);
    ASSERT_EQ(proxy->ns1__getUser(L"second", second), SOAP_OK);
    EXPECT_EQ(RenderUser(first._getUserReturn), "first/33/1/\xc3\x9cn\xc3\xaf" "code <&> first");
    EXPECT_EQ(RenderUser(second._getUserReturn), "second/33/1/\xc3\x9cn\xc3\xaf" "code <&> second");
    // The result points back to the proxy's own soap context, the one its lifetime is tied to.
    EXPECT_EQ(first._getUserReturn->soap, proxy->soap);
    // Comes after the last read, because the results must not be followed once the proxy is gone.
    proxy.reset();
}

// ---- https ----------------------------------------------------------------------

class WebserviceHttps : public ::testing::Test {
protected:
    // The steps depend on each other: certificates for localhost are made, key and certificate are
    // joined in one file, and only then can the server be built with that path.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(talvix::test::MakeTestCertificates("localhost", &m_certs, &error)) << error;
        m_keyAndCert = m_certs.dir + "/server-with-key.pem";
        std::ofstream pem(m_keyAndCert);
        pem << std::ifstream(m_certs.key).rdbuf() << std::ifstream(m_certs.cert).rdbuf();
        // Closing flushes the file, so the server finds the complete key and certificate when it
        // starts.
        pem.close();
        m_server = std::make_unique<GeneratedSoapServer>(GeneratedSoapServerTls{m_keyAndCert});
        ASSERT_TRUE(m_server->Start()) << m_server->Error();
    }
    // Builds a new client for each call, so no connection or TLS setting carries over between
    // combinations of CA file and host name. Returns the call's status and leaves the result in
    // sum.
    int Add(const std::string& caFile, const std::string& host, int* sum) {
        WebserviceSettings settings = TestSettings();
        settings.caFile = caFile;
        WebserviceClient ws(settings);
        ws.SetEndpoint(m_server->Url(host));
        return ws.ns1__add(20, 22, *sum);
    }
    talvix::test::TestCertificates m_certs;
    std::string m_keyAndCert;
    std::unique_ptr<GeneratedSoapServer> m_server;
};

TEST_F(WebserviceHttps, TrustedCertificateForTheHostWorks) {
    int sum = 0;
    EXPECT_EQ(Add(m_certs.ca, "localhost", &sum), SOAP_OK);
    EXPECT_EQ(sum, 42);
}

TEST_F(WebserviceHttps, UnknownCaOrWrongHostFails) {
    int sum = 0;
    // Each call changes one argument of the working case: this one the CA file, the next the host,
    // which no longer matches the certificate made for localhost.
    EXPECT_EQ(Add("", "localhost", &sum), SOAP_SSL_ERROR);
    EXPECT_EQ(Add(m_certs.ca, "127.0.0.1", &sum), SOAP_SSL_ERROR);
    // A completed call would have stored 20 + 22 = 42, so the 0 shows that neither attempt
    // delivered a result.
    EXPECT_EQ(sum, 0);
}

}  // namespace
