// The web-service client against a canned HTTP server: the bytes it sends,
// how it reads odd replies, and its transport failures.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <regex>

#include <wx/string.h>

#include "CannedSoapServer.h"
#include "ws_test_helpers.h"

namespace {

const std::string kNs1 = "http://service.webservice.talvix.org";

class WebserviceCanned : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new CannedSoapServer;
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(s_server, nullptr);
        s_server->SetSilent(false);
    }
    /// The last request's body; checks the HTTP part of it on the way.
    static std::string LastRequestBody() {
        const std::string request = s_server->Request(s_server->RequestCount());
        const size_t split = request.find("\r\n\r\n");
        EXPECT_NE(split, std::string::npos);
        const std::string head = request.substr(0, split), body = request.substr(split + 4);
        EXPECT_EQ(head.rfind("POST /services/TalvixWebservice HTTP/1.1\r\n", 0), 0u) << head;
        EXPECT_NE(head.find("\r\nSOAPAction: \"\""), std::string::npos) << head;
        EXPECT_NE(head.find("\r\nContent-Type: text/xml; charset=utf-8"), std::string::npos) << head;
        EXPECT_NE(head.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos) << head;
        return body;
    }
    static CannedSoapServer* s_server;
};

CannedSoapServer* WebserviceCanned::s_server = nullptr;

std::wstring W(const char* utf8) { return wxString::FromUTF8(utf8).ToStdWstring(); }

ns2__TalvixMessage Message(const wchar_t* content, std::wstring* storage) {
    ns2__TalvixMessage m;
    *storage = content;
    m.msgContent = storage;
    return m;
}

// ---- request bytes ----------------------------------------------------------

struct RequestCase {
    const char* name;
    std::function<int(WebserviceClient&)> call;
    std::vector<std::string> expected;  // in this order in the body
    std::vector<std::string> absent;
};

TEST_F(WebserviceCanned, RequestsAreRpcEncodedEnvelopes) {
    std::wstring hi = L"hi", other = L"other";
    const std::vector<RequestCase> cases = {
        {"requestXMLData escapes markup and keeps non-ASCII text",
         [](WebserviceClient& ws) {
             std::wstring reply;
             return ws.ns1__requestXMLData(W("<q a=\"1\">R&D \xe4\xb8\xad\xe6\x96\x87 \xc3\xbc</q>"), reply);
         },
         {"<ns1:requestXMLData><in0>&lt;q a=\"1\"&gt;R&amp;D \xe4\xb8\xad\xe6\x96\x87 \xc3\xbc&lt;/q&gt;</in0></ns1:requestXMLData>"},
         {}},
        {"add writes plain ints",
         [](WebserviceClient& ws) {
             int sum = 0;
             return ws.ns1__add(2, -3, sum);
         },
         {"<ns1:add><in0>2</in0><in1>-3</in1></ns1:add>"},
         {}},
        {"sendMessage writes a typed record, null strings left out",
         [&](WebserviceClient& ws) {
             ns2__TalvixMessage m = Message(L"hi", &hi);
             int r = 0;
             return ws.ns1__sendMessage(&m, r);
         },
         {"<ns1:sendMessage><in0 xsi:type=\"ns2:TalvixMessage\"><msgContent>hi</msgContent><statue>0</statue></in0>"
          "</ns1:sendMessage>"},
         {"<in1", "<sender"}},
        {"sendMessage's second form has the same element and one more child",
         [&](WebserviceClient& ws) {
             ns2__TalvixMessage m = Message(L"hi", &hi);
             std::wstring names[] = {L"a", L"b"};
             ArrayOf_USCORExsd_USCOREstring to;
             to.__ptr = names;
             to.__size = 2;
             int r = 0;
             return ws.ns1__sendMessage_(&m, &to, r);
         },
         {"<ns1:sendMessage><in0 xsi:type=\"ns2:TalvixMessage\">",
          "<in1 SOAP-ENC:arrayType=\"xsd:string[2]\" xsi:type=\"SOAP-ENC:Array\"><item xsi:type=\"xsd:string\">a</item>"
          "<item xsi:type=\"xsd:string\">b</item></in1>"
          "</ns1:sendMessage>"},
         {}},
        {"a record in a message twice is written once and referenced",
         [&](WebserviceClient& ws) {
             ns2__TalvixMessage m = Message(L"hi", &hi);
             ns2__TalvixMessage* entries[] = {&m, &m};
             ArrayOf_USCOREtns1_USCORETalvixMessage list;
             list.__ptr = entries;
             list.__size = 2;
             int r = 0;
             return ws.ns1__sendMessages(&list, r);
         },
         {"<in0 SOAP-ENC:arrayType=\"ns2:TalvixMessage[2]\" xsi:type=\"SOAP-ENC:Array\"><item href=\"#_2\"/>"
          "<item href=\"#_2\"/></in0></ns1:sendMessages>",
          "<id id=\"_2\" xsi:type=\"ns2:TalvixMessage\"><msgContent>hi</msgContent>"},
         {}},
        {"null entries of an array give the next entry its position",
         [&](WebserviceClient& ws) {
             ns2__TalvixMessage a = Message(L"hi", &hi), b = Message(L"other", &other);
             ns2__TalvixMessage* entries[] = {nullptr, &a, nullptr, &b};
             ArrayOf_USCOREtns1_USCORETalvixMessage list;
             list.__ptr = entries;
             list.__size = 4;
             int r = 0;
             return ws.ns1__sendMessages(&list, r);
         },
         {"SOAP-ENC:arrayType=\"ns2:TalvixMessage[4]\" xsi:type=\"SOAP-ENC:Array\">",
          "<item xsi:type=\"ns2:TalvixMessage\" SOAP-ENC:position=\"[1]\"><msgContent>hi</msgContent>",
          "<item xsi:type=\"ns2:TalvixMessage\" SOAP-ENC:position=\"[3]\"><msgContent>other</msgContent>"},
         {}},
        {"a null record parameter is left out",
         [](WebserviceClient& ws) {
             int r = 0;
             return ws.ns1__sendMessage(nullptr, r);
         },
         {"<ns1:sendMessage"},
         {"<in0"}},
        {"a user with only its name writes the ints and the name",
         [](WebserviceClient& ws) {
             std::wstring name = L"bob";
             ns2__TalvixUser u;
             u.username = &name;
             int r = 0;
             return ws.ns1__addUser(&u, r);
         },
         {"<ns1:addUser><in0 xsi:type=\"ns2:TalvixUser\"><age>0</age><gender>0</gender><username>bob</username></in0>"
          "</ns1:addUser>"},
         {}},
    };
    s_server->SetReply(CannedSoapServer::Http200(CannedSoapServer::Envelope("<r><x>1</x></r>")));
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        WebserviceClient ws(TestSettings());
        ws.SetEndpoint(s_server->Url());
        c.call(ws);
        const std::string body = LastRequestBody();
        // The envelope declares the whole table, in its order.
        size_t at = 0;
        for (const char* prefix : {"SOAP-ENV", "SOAP-ENC", "xsi", "xsd", "ns2", "ns3", "ns1"}) {
            const size_t next = body.find(std::string(" xmlns:") + prefix + "=\"", at);
            ASSERT_NE(next, std::string::npos) << prefix << " in " << body;
            at = next;
        }
        EXPECT_NE(body.find("xmlns:ns1=\"" + kNs1 + "\""), std::string::npos);
        EXPECT_NE(body.find("<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"),
                  std::string::npos)
            << body;
        EXPECT_EQ(body.find("SOAP-ENV:Header"), std::string::npos) << body;
        // Only records and arrays are typed (and the entries of string arrays,
        // which the generator types as it writes their SOAP-ENC:arrayType).
        static const std::regex typed(R"(<([\w:]+)[^>]* xsi:type="([^"]*)\")");
        for (auto it = std::sregex_iterator(body.begin(), body.end(), typed); it != std::sregex_iterator(); ++it) {
            const std::string element = (*it)[1], t = (*it)[2];
            EXPECT_TRUE(t.rfind("ns2:", 0) == 0 || t == "SOAP-ENC:Array" || (element == "item" && t == "xsd:string"))
                << element << " " << t;
        }
        size_t from = 0;
        for (const std::string& e : c.expected) {
            const size_t found = body.find(e, from);
            EXPECT_NE(found, std::string::npos) << e << "\nin\n" << body;
            if (found != std::string::npos) from = found + e.size();
        }
        for (const std::string& e : c.absent) EXPECT_EQ(body.find(e), std::string::npos) << e << "\nin\n" << body;
    }
}

TEST_F(WebserviceCanned, ConfiguredNamespacesAreUsed) {
    WebserviceSettings s = TestSettings();
    s.operationNamespace = "http://ops.deployment.example";
    s.recordNamespace = "http://beans.deployment.example";
    WebserviceClient ws(s);
    ws.SetEndpoint(s_server->Url());
    int sum = 0;
    // The reply's response element is in the configured namespace too.
    s_server->SetReply(CannedSoapServer::Http200(CannedSoapServer::Envelope(
        "<o:addResponse xmlns:o=\"http://ops.deployment.example\"><addReturn>9</addReturn></o:addResponse>")));
    EXPECT_EQ(ws.ns1__add(4, 5, sum), SOAP_OK);
    EXPECT_EQ(sum, 9);
    const std::string body = LastRequestBody();
    EXPECT_NE(body.find("xmlns:ns2=\"http://beans.deployment.example\""), std::string::npos) << body;
    EXPECT_NE(body.find("xmlns:ns1=\"http://ops.deployment.example\""), std::string::npos) << body;
}

}  // namespace
