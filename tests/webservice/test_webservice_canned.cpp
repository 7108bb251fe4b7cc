// The web-service client against a canned HTTP server: the bytes it sends,
// how it reads odd replies, and its transport failures.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>

#include <wx/string.h>

#include "CannedSoapServer.h"
#include "ChatConfig.h"
#include "ws_test_helpers.h"

namespace {

const std::string kNs1 = "http://service.webservice.talvix.org";

// One server process serves the whole suite, so its state outlives a single test: the reply stays
// until the next SetReply() and the request numbers keep growing. A test therefore sets the reply
// it depends on and finds its requests relative to RequestCount(), not by a fixed number.
class WebserviceCanned : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new CannedSoapServer;
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
    }
    // Deleting the server ends its process and removes its folder together with the stored
    // requests.
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(s_server, nullptr);
        // Clears the flag in case an earlier test ended while the server was silent; otherwise
        // each later call would run into its timeout.
        s_server->SetSilent(false);
    }
    /// The last request's body; checks the HTTP part of it on the way.
    static std::string LastRequestBody() {
        // Requests are numbered from 1, so the count is also the number of the newest one.
        const std::string request = s_server->Request(s_server->RequestCount());
        const size_t split = request.find("\r\n\r\n");
        EXPECT_NE(split, std::string::npos);
        // The head ends before the blank line, and the 4 skips the two line ends that form it.
        const std::string head = request.substr(0, split), body = request.substr(split + 4);
        // Searching backwards from position 0 can only match at the start, so this tests a prefix.
        EXPECT_EQ(head.rfind("POST /services/TalvixWebservice HTTP/1.1\r\n", 0), 0u) << head;
        EXPECT_NE(head.find("\r\nSOAPAction: \"\""), std::string::npos) << head;
        EXPECT_NE(head.find("\r\nContent-Type: text/xml; charset=utf-8"), std::string::npos) << head;
        // Compared with the bytes really stored, so a body that was cut short or counted in
        // characters instead of bytes fails here.
        EXPECT_NE(head.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos) << head;
        return body;
    }
    static CannedSoapServer* s_server;
};

CannedSoapServer* WebserviceCanned::s_server = nullptr;

// Decodes explicitly from UTF-8, so the text does not depend on the locale or on how the compiler
// reads the source.
std::wstring W(const char* utf8) { return wxString::FromUTF8(utf8).ToStdWstring(); }

// The record only points at `storage`, which therefore has to outlive the call that sends it;
// whatever it held before is overwritten.
ns2__TalvixMessage Message(const wchar_t* content, std::wstring* storage) {
    ns2__TalvixMessage m;
    *storage = content;
    m.msgContent = storage;
    return m;
}

// ---- request bytes ----------------------------------------------------------

struct RequestCase {
    const char* name;
    // Returns the call's status, which the test does not look at.
    std::function<int(WebserviceClient&)> call;
    std::vector<std::string> expected;  // in this order in the body
    // Strings that must occur nowhere in the body.
    std::vector<std::string> absent;
};

TEST_F(WebserviceCanned, RequestsAreRpcEncodedEnvelopes) {
    // The cases keep references to these and run later in the loop, so the strings have to live as
    // long as the whole table.
    std::wstring hi = L"hi", other = L"other";
    const std::vector<RequestCase> cases = {
        {"requestXMLData escapes markup and keeps non-ASCII text",
         [](WebserviceClient& ws) {
             // The input has markup, an ampersand, Chinese characters and a u-umlaut. In the
             // expected body the angle brackets and the ampersand are escaped, while the quotes
             // and the UTF-8 bytes stand as they are.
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
             // Only the content is set. String members are pointers, so the null ones can be left
             // out, whereas the int member has no null state and is written as 0.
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
             // The trailing underscore exists only in the C++ name: the element on the wire is
             // still sendMessage, now with in1 as its second child.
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
             // Both entries hold the same address, which is how the runtime sees that the record
             // is shared. It writes two references to #_2 and then the record once, under that id,
             // after the operation's element.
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
             // Positions count from 0 and the declared size includes the nulls: the entries at 1
             // and 3 of 4 are written with positions [1] and [3], and the nulls take up no element
             // of their own.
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
             // The expected text stops before the closing bracket, so it matches whether the empty
             // element is written in the short or the long form.
             return ws.ns1__sendMessage(nullptr, r);
         },
         {"<ns1:sendMessage"},
         {"<in0"}},
        {"a user with only its name writes the ints and the name",
         [](WebserviceClient& ws) {
             std::wstring name = L"bob";
             ns2__TalvixUser u;
             // The user's strings follow the rule of the message: the null ones are missing, while
             // age and gender appear as 0.
             u.username = &name;
             int r = 0;
             return ws.ns1__addUser(&u, r);
         },
         {"<ns1:addUser><in0 xsi:type=\"ns2:TalvixUser\"><age>0</age><gender>0</gender><username>bob</username></in0>"
          "</ns1:addUser>"},
         {}},
    };
    // Set once for all the cases, since the server repeats it for each request. It is no real
    // answer to most of the operations, which does not matter because only the request is
    // examined.
    s_server->SetReply(CannedSoapServer::Http200(CannedSoapServer::Envelope("<r><x>1</x></r>")));
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each case, so nothing in the context, such as the numbering of shared
        // records, carries over from the case before.
        WebserviceClient ws(TestSettings());
        ws.SetEndpoint(s_server->Url());
        c.call(ws);
        const std::string body = LastRequestBody();
        // The envelope declares the whole table, in its order.
        size_t at = 0;
        // Each search starts at the previous hit, so the loop passes only if the declarations come
        // in exactly this order; a prefix that is declared too early counts as missing.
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
        // Goes through each element that carries an xsi:type, with the element's name as the first
        // group and the type as the second. A plain <in0>2</in0> does not match and so is not
        // examined.
        for (auto it = std::sregex_iterator(body.begin(), body.end(), typed); it != std::sregex_iterator(); ++it) {
            const std::string element = (*it)[1], t = (*it)[2];
            // Three forms are accepted: a type of the record namespace, an encoded array, or
            // xsd:string on an element named item. An <in0> typed as xsd:int would fail.
            EXPECT_TRUE(t.rfind("ns2:", 0) == 0 || t == "SOAP-ENC:Array" || (element == "item" && t == "xsd:string"))
                << element << " " << t;
        }
        size_t from = 0;
        for (const std::string& e : c.expected) {
            const size_t found = body.find(e, from);
            EXPECT_NE(found, std::string::npos) << e << "\nin\n" << body;
            // Moves past the match, so the next string has to come later and cannot overlap it.
            // After a miss the position stays, and the remaining strings are still looked for.
            if (found != std::string::npos) from = found + e.size();
        }
        for (const std::string& e : c.absent) EXPECT_EQ(body.find(e), std::string::npos) << e << "\nin\n" << body;
    }
}

TEST_F(WebserviceCanned, ConfiguredSettingsAreUsed) {
    // The process id in the name keeps two runs at the same time from sharing the folder.
    const std::string home = (std::filesystem::temp_directory_path() / ("talvix-ws-home-" + std::to_string(getpid()))).string();
    // Has to come before the first value is written, and is taken back at the end so later tests
    // do not see it.
    setenv("TALVIX_HOME", home.c_str(), 1);
    SetConfig_("webservice", "OperationNamespace", "http://ops.deployment.example");
    SetConfig_("webservice", "RecordNamespace", "http://beans.deployment.example");
    SetConfig_("webservice", "DefaultEndpoint", wxString::FromUTF8(s_server->Url()));
    SetConfig_("webservice", "TimeoutSeconds", "3");
    SetConfig_("webservice", "MaxItems", "-5");  // refused: the default stays
    SetConfig_CAFile("/etc/talvix/ca.pem");
    const WebserviceSettings loaded = WebserviceSettings::Load();
    // The setting is given in seconds and kept in milliseconds: 3 becomes 3000.
    EXPECT_EQ(loaded.timeoutMs, 3000);
    EXPECT_EQ(loaded.maxItems, WebserviceSettings::Defaults().maxItems);
    EXPECT_EQ(loaded.caFile, "/etc/talvix/ca.pem");

    // Has to be created after the values above are written. SetEndpoint() is not called, so the
    // request reaches the server only if the configured endpoint was used.
    WebserviceClient ws;  // the configured proxy, endpoint included
    int sum = 0;
    // The reply's response element is in the configured namespace too.
    s_server->SetReply(CannedSoapServer::Http200(CannedSoapServer::Envelope(
        "<o:addResponse xmlns:o=\"http://ops.deployment.example\"><addReturn>9</addReturn></o:addResponse>")));
    // The server does not add anything: the 9 comes from the canned reply, and reading it shows
    // that a response element in the configured namespace is accepted.
    EXPECT_EQ(ws.ns1__add(4, 5, sum), SOAP_OK);
    EXPECT_EQ(sum, 9);
    const std::string body = LastRequestBody();
    // The prefixes ns1 and ns2 stay the same; only the namespaces bound to them follow the
    // settings.
    EXPECT_NE(body.find("xmlns:ns2=\"http://beans.deployment.example\""), std::string::npos) << body;
    EXPECT_NE(body.find("xmlns:ns1=\"http://ops.deployment.example\""), std::string::npos) << body;
    unsetenv("TALVIX_HOME");
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

// ---- replies ------------------------------------------------------------------

enum class Kind { Int, Bool, String, User, Users, Strings, Map, Empty, SecondForm };

/// Calls an operation of the kind and renders its result as text.
int CallAndRender(WebserviceClient& ws, Kind kind, std::string* rendered) {
    int status = 0;
    switch (kind) {
    case Kind::Int: {
        // Neither 0 nor a value the replies hold. A failed reply is expected to render as 0, which
        // shows that the result was reset and not just left alone.
        int r = -1;
        status = ws.ns1__add(1, 2, r);
        *rendered = std::to_string(r);
        break;
    }
    case Kind::Bool: {
        // Starts as true for the same reason: the rejected "yes" has to come back as false.
        bool r = true;
        status = ws.ns1__check_USCOREIP(L"127.0.0.1", r);
        *rendered = r ? "true" : "false";
        break;
    }
    case Kind::String: {
        // Starts with text, so the empty string expected after a fault proves a reset.
        std::wstring r = L"before";
        status = ws.ns1__requestXMLData(L"<q/>", r);
        *rendered = Utf8(r);
        break;
    }
    case Kind::User: {
        // The result is a pointer to a record that belongs to the client's context, so it is
        // turned into text here, while the client is still alive.
        ns1__getUserResponse r;
        status = ws.ns1__getUser(L"bob", r);
        *rendered = RenderUser(r._getUserReturn);
        break;
    }
    case Kind::Users: {
        ns1__getUserListResponse r;
        status = ws.ns1__getUserList(L"d", r);
        *rendered = RenderUsers(r._getUserListReturn);
        break;
    }
    case Kind::Strings: {
        ns1__getUserBindGroupsResponse r;
        status = ws.ns1__getUserBindGroups(L"bob", r);
        *rendered = RenderStrings(r._getUserBindGroupsReturn);
        break;
    }
    case Kind::Map: {
        ns1__getUserEncryptMapResponse r;
        status = ws.ns1__getUserEncryptMap(L"a", L"b", r);
        *rendered = RenderMap(r._getUserEncryptMapReturn);
        break;
    }
    case Kind::Empty: {
        // There is no result to show, so the text is fixed and only the status tells success from
        // failure.
        ns1__printResponse r;
        status = ws.ns1__print(r);
        *rendered = "done";
        break;
    }
    case Kind::SecondForm: {
        int r = -1;
        // Both parameters are null because only the reading of the reply matters for this kind.
        status = ws.ns1__sendMessage_(nullptr, nullptr, r);
        *rendered = std::to_string(r);
        break;
    }
    }
    return status;
}

// One reply and what the client has to make of it. The status and the rendered result are compared
// in each case, also when the call is expected to fail.
struct ReplyCase {
    const char* name;
    Kind kind;
    std::string body;    // content of the SOAP body
    std::string header;  // content of a SOAP header, if any
    int status;
    std::string rendered;
    // An empty code or text means it is not compared, not that it has to be empty.
    std::string faultCode = "";
    std::string faultText = "";
    // Has to be the prefix that Fault() was given for the body, or the fault element would use a
    // prefix the envelope does not declare.
    std::string envelopePrefix = "SOAP-ENV";
};

// These three start with a space so that they can be appended directly after a tag's name or its
// attributes. The canned envelope declares only its own prefix, xsd and xsi, so a body that uses
// ns1, b or enc has to bring the declaration along.
const std::string kOps = " xmlns:ns1=\"http://service.webservice.talvix.org\"";
const std::string kBeans = " xmlns:b=\"http://bean.webservice.talvix.org\"";
const std::string kEnc = " xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\"";

// The declaration on the faultcode element is there for codes like ns1:Busy: the code is a
// qualified name, and its prefix has to be bound where it is used.
std::string Fault(const std::string& code, const std::string& text, const std::string& prefix = "SOAP-ENV") {
    return "<" + prefix + ":Fault><faultcode" + kOps + ">" + code + "</faultcode><faultstring>" + text +
           "</faultstring><detail><why>because</why></detail></" + prefix + ":Fault>";
}

// The name r belongs to no operation. It works for all kinds because the client goes by the place
// of the response element, not by its name.
std::string Response(const std::string& content) { return "<ns1:r" + kOps + ">" + content + "</ns1:r>"; }

TEST_F(WebserviceCanned, RepliesAreReadAsTheContractSays) {
    // An opening tag only; the cases that use it add the fields and close it with </x>.
    const std::string user = "<x xsi:type=\"b:TalvixUser\"" + kBeans + ">";
    // Some values sit right at an edge. 4294967296 is 2 to the power of 32, one more than 32 bits
    // can hold, and gives SOAP_TYPE with a result of 0. Array positions count from 0: one item at
    // [2] in an array of 3 renders as null,null,u2, whereas [5] in an array of 2 ends in SOAP_IOB.
    // An array declared with 2 entries but holding one is filled up with null, and one without a
    // size gets as many entries as it has items.
    const std::vector<ReplyCase> cases = {
        // names and types of the result
        {"an int result of any element names", Kind::Int, "<other:any xmlns:other=\"urn:o\"><sum>5</sum><more>6</more></other:any>", "", 0, "5"},
        {"an int typed xsd:int", Kind::Int, Response("<s xsi:type=\"xsd:int\">7</s>"), "", 0, "7"},
        {"an int typed short reads as int", Kind::Int, Response("<s xsi:type=\"xsd:short\">8</s>"), "", 0, "8"},
        {"an int typed xsd:string is a type mismatch", Kind::Int, Response("<s xsi:type=\"xsd:string\">9</s>"), "", SOAP_TYPE, "0"},
        {"an int too large for 32 bits", Kind::Int, Response("<s>4294967296</s>"), "", SOAP_TYPE, "0"},
        {"a string result's type is not looked at", Kind::String, Response("<s xsi:type=\"xsd:int\">text</s>"), "", 0, "text"},
        {"a string result with markup and non-ASCII", Kind::String, Response("<s>&lt;a&gt;&amp;\xc3\xbc</s>"), "", 0, "<a>&\xc3\xbc"},
        {"the second form's reply under the first form's name", Kind::SecondForm,
         "<ns1:sendMessageResponse" + kOps + "><sendMessageReturn>3</sendMessageReturn></ns1:sendMessageResponse>", "", 0, "3"},
        {"no result on an empty response element", Kind::Empty, "<ns1:printResponse" + kOps + "/>", "", 0, "done"},
        // booleans
        {"boolean 1", Kind::Bool, Response("<b>1</b>"), "", 0, "true"},
        {"boolean 0", Kind::Bool, Response("<b>0</b>"), "", 0, "false"},
        {"boolean true typed", Kind::Bool, Response("<b xsi:type=\"xsd:boolean\">true</b>"), "", 0, "true"},
        {"boolean yes", Kind::Bool, Response("<b>yes</b>"), "", SOAP_TYPE, "false"},
        // faults
        {"a client fault", Kind::String, Fault("SOAP-ENV:Client", "bad request"), "", SOAP_CLI_FAULT, "", "SOAP-ENV:Client", "bad request"},
        {"a server fault", Kind::String, Fault("SOAP-ENV:Server", "it broke"), "", SOAP_SVR_FAULT, "", "SOAP-ENV:Server", "it broke"},
        {"a fault of another code", Kind::Int, Fault("ns1:Busy", "later"), "", SOAP_FAULT, "0", "ns1:Busy", "later"},
        // The code is a qualified name: the namespace counts, not the prefix the reply chose.
        {"a client fault of an envelope under another prefix", Kind::String, Fault("soapenv:Client", "bad", "soapenv"), "",
         SOAP_CLI_FAULT, "", "SOAP-ENV:Client", "bad", "soapenv"},
        {"a server fault of an envelope under another prefix", Kind::Int, Fault("soapenv:Server", "down", "soapenv"), "",
         SOAP_SVR_FAULT, "0", "SOAP-ENV:Server", "down", "soapenv"},
        {"a version mismatch fault", Kind::Int, Fault("SOAP-ENV:VersionMismatch", "1.1 please"), "", SOAP_VERSIONMISMATCH, "0"},
        {"a must-understand fault", Kind::Int, Fault("SOAP-ENV:MustUnderstand", "header"), "", SOAP_MUSTUNDERSTAND, "0"},
        // headers
        {"a header entry that must be understood", Kind::Int, Response("<s>1</s>"),
         "<h:e xmlns:h=\"urn:h\" SOAP-ENV:mustUnderstand=\"1\">x</h:e>", SOAP_MUSTUNDERSTAND, "0"},
        {"the same entry for another actor is skipped", Kind::Int, Response("<s>1</s>"),
         "<h:e xmlns:h=\"urn:h\" SOAP-ENV:mustUnderstand=\"1\" SOAP-ENV:actor=\"urn:someone-else\">x</h:e>", 0, "1"},
        // records and the literal member
        {"a record's fields in any order, the first unknown child kept", Kind::User,
         Response(user + "<username>bob</username><extra>e<i/></extra><age>4</age><later>l</later></x>"), "", 0,
         "bob/4/0/null|<extra>e<i/></extra>"},
        {"a record's nil string stays null", Kind::User,
         Response(user + "<username xsi:nil=\"true\"/><name>N</name></x>"), "", 0, "null/0/0/N"},
        {"a record by reference", Kind::User,
         Response("<u href=\"#id1\"/>") + "<multiRef id=\"id1\" xsi:type=\"b:TalvixUser\"" + kBeans +
             "><username>ref</username></multiRef>",
         "", 0, "ref/0/0/null"},
        // arrays
        {"a user array declared larger than its items", Kind::Users,
         Response("<a enc:arrayType=\"b:TalvixUser[2]\"" + kEnc + kBeans + "><item><username>u0</username></item></a>"),
         "", 0, "[2] u0,null"},
        {"array positions", Kind::Users,
         Response("<a enc:arrayType=\"b:TalvixUser[3]\"" + kEnc + kBeans +
                  "><item enc:position=\"[2]\"><username>u2</username></item></a>"),
         "", 0, "[3] null,null,u2"},
        {"an array position out of range", Kind::Users,
         Response("<a enc:arrayType=\"b:TalvixUser[2]\"" + kEnc + kBeans +
                  "><item enc:position=\"[5]\"><username>u5</username></item></a>"),
         "", SOAP_IOB, "null"},
        {"a position going back over a pending reference", Kind::Users,
         Response("<a enc:arrayType=\"b:TalvixUser[2]\"" + kEnc + kBeans +
                  "><item href=\"#later\"/><item enc:position=\"[0]\"><username>u0</username></item></a>") +
             "<m id=\"later\" xsi:type=\"b:TalvixUser\"" + kBeans + "><username>u1</username></m>",
         "", SOAP_IOB, "null"},
        {"a reference into an array resolved", Kind::Users,
         Response("<a enc:arrayType=\"b:TalvixUser[2]\"" + kEnc + kBeans +
                  "><item href=\"#later\"/><item><username>u1</username></item></a>") +
             "<m id=\"later\" xsi:type=\"b:TalvixUser\"" + kBeans + "><username>u0</username></m>",
         "", 0, "[2] u0,u1"},
        // A declared item type must be the array's own, or any type.
        {"a string array of declared item type xsd:int", Kind::Strings,
         Response("<a enc:arrayType=\"xsd:int[1]\"" + kEnc + "><item>1</item></a>"), "", SOAP_TYPE, "null"},
        {"a user array of declared item type xsd:string", Kind::Users,
         Response("<a enc:arrayType=\"xsd:string[1]\"" + kEnc + "><item><username>u0</username></item></a>"), "",
         SOAP_TYPE, "null"},
        {"a string array of declared item type xsd:anyType", Kind::Strings,
         Response("<a enc:arrayType=\"xsd:anyType[2]\"" + kEnc + "><item>x</item><item>y</item></a>"), "", 0, "[2] x,y"},
        {"an array without a size", Kind::Strings, Response("<a><item>x</item><item>y</item><item>z</item></a>"), "", 0,
         "[3] x,y,z"},
        // the map
        {"map values chosen by their xsi:type", Kind::Map,
         Response("<m xmlns:apache=\"http://xml.apache.org/xml-soap\" xsi:type=\"apache:Map\">"
                  "<item><key xsi:type=\"xsd:string\">n</key><value xsi:type=\"xsd:int\">42</value></item>"
                  "<item><key xsi:type=\"xsd:string\">u</key><value xsi:type=\"b:TalvixUser\"" + kBeans +
                  "><username>mu</username></value></item>"
                  "<item><key xsi:type=\"xsd:string\">o</key><value xsi:type=\"q:Odd\" xmlns:q=\"urn:q\"><z>1</z></value></item>"
                  "</m>"),
         "", 0, "[3] string:n=int:42,string:u=user:mu/0/0/null,string:o=any:<z>1</z>"},
        // not a response
        {"an empty body", Kind::String, "", "", SOAP_NO_TAG, "", "SOAP-ENV:Client"},
        {"an empty body where an int was asked", Kind::Int, "", "", SOAP_NO_TAG, "0", "SOAP-ENV:Client"},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The server answers with whatever is stored when the request arrives, so the reply has to
        // be in place before the call.
        s_server->SetReply(CannedSoapServer::Http200(CannedSoapServer::Envelope(c.body, c.header, c.envelopePrefix)));
        WebserviceClient ws(TestSettings());
        ws.SetEndpoint(s_server->Url());
        std::string rendered;
        const int status = CallAndRender(ws, c.kind, &rendered);
        EXPECT_EQ(status, c.status);
        // Compared after failures too: an int is then 0, a string empty, and an array renders as
        // null, so a half-read result does not pass.
        EXPECT_EQ(rendered, c.rendered);
        // This also covers the empty body, where the reply holds no fault at all: the client's own
        // runtime reports that error under the code SOAP-ENV:Client.
        if (!c.faultCode.empty()) {
            EXPECT_EQ(ws.FaultCode(), c.faultCode);
        }
        if (!c.faultText.empty()) {
            EXPECT_EQ(ws.FaultText(), c.faultText);
        }
    }
}

// ---- transport and limits ----------------------------------------------------

/// A port of 127.0.0.1 that nothing listens on.
int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind() lets the system choose a free one.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    // Reads back the chosen port; this has to happen before the socket is closed.
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // The socket never listened, and once it is closed nothing holds the port, so a connection to
    // it is refused.
    close(fd);
    return ntohs(addr.sin_port);
}

TEST_F(WebserviceCanned, RefusedConnectionLeavesTheResultAsPassed) {
    WebserviceClient ws(TestSettings());
    ws.SetEndpoint("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/services/TalvixWebservice");
    // A value no reply would give, so any write to the result is noticed. Here the call fails
    // before a request is sent, and the text has to survive; compare the silent server below,
    // where the result is reset.
    std::wstring reply = L"as passed";
    EXPECT_EQ(ws.ns1__requestXMLData(L"<q/>", reply), SOAP_TCP_ERROR);
    EXPECT_EQ(reply, L"as passed");
}

TEST_F(WebserviceCanned, ProxyWithoutContextSendsNothing) {
    WebserviceClient ws(TestSettings());
    ws.SetEndpoint(s_server->Url());
    // What the proxy is left with when the runtime could not make a context.
    soap_free(ws.soap);
    ws.soap = nullptr;
    // Requests from earlier tests are still counted, so the check below needs this starting point.
    const int before = s_server->RequestCount();
    std::wstring reply = L"as passed";
    EXPECT_EQ(ws.ns1__requestXMLData(L"<q/>", reply), SOAP_EOM);
    // Differs from the true sum of 3 and from the reset value of 0, so either of them would show.
    int sum = 7;
    EXPECT_EQ(ws.ns1__add(1, 2, sum), SOAP_EOM);
    EXPECT_EQ(reply, L"as passed");
    EXPECT_EQ(sum, 7);
    // The next call that does go out is the next request the server sees.
    WebserviceClient other(TestSettings());
    other.SetEndpoint(s_server->Url());
    other.ns1__add(1, 2, sum);
    // Exactly one more request: had one of the two failed calls reached the server, the count
    // would be higher.
    EXPECT_EQ(s_server->RequestCount(), before + 1);
    EXPECT_NE(s_server->Request(before + 1).find("<ns1:add>"), std::string::npos);
}

TEST_F(WebserviceCanned, SilentServerEndsTheCallAfterTheTimeout) {
    s_server->SetSilent(true);
    // Uses a short limit, since the test has to wait it out in full.
    WebserviceClient ws(TestSettings(300));
    ws.SetEndpoint(s_server->Url());
    std::wstring reply = L"as passed";
    const int status = ws.ns1__requestXMLData(L"<q/>", reply);
    // Switched back before the checks, so the server answers again whatever they find.
    s_server->SetSilent(false);
    // The runtime reports a receive timeout as an end of file, not as a code of its own.
    EXPECT_EQ(status, SOAP_EOF);
    // The request went out whole, so the result was reset.
    EXPECT_EQ(reply, L"");
}

TEST_F(WebserviceCanned, RepliesOverTheLimitsFail) {
    // Fifty users, u0 to u49, in an array that declares no size, so the client learns the number
    // only by reading the items.
    const std::string users = [] {
        std::string items;
        for (int i = 0; i < 50; ++i) items += "<item><username>u" + std::to_string(i) + "</username></item>";
        return Response("<a>" + items + "</a>");
    }();
    struct Limit {
        const char* name;
        // Lowers a single limit in settings that are otherwise those of the other tests.
        std::function<void(WebserviceSettings&)> set;
        Kind kind;
        std::string body;
    };
    // Each reply is well beyond its limit: 5000 characters against 1000 bytes for the whole reply
    // and against 100 for one text, and 50 items against 10.
    const std::vector<Limit> limits = {
        {"reply bytes", [](WebserviceSettings& s) { s.maxReplyBytes = 1000; }, Kind::String,
         Response("<s>" + std::string(5000, 'x') + "</s>")},
        {"text length", [](WebserviceSettings& s) { s.maxTextLength = 100; }, Kind::String,
         Response("<s>" + std::string(5000, 'x') + "</s>")},
        {"items", [](WebserviceSettings& s) { s.maxItems = 10; }, Kind::Users, users},
    };
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.name);
        s_server->SetReply(CannedSoapServer::Http200(CannedSoapServer::Envelope(l.body)));
        // Within the defaults the same reply is read.
        {
            // The counter-check: since the reply is fine under the usual settings, the failure
            // further down can only come from the lowered limit.
            WebserviceClient ws(TestSettings());
            ws.SetEndpoint(s_server->Url());
            std::string rendered;
            EXPECT_EQ(CallAndRender(ws, l.kind, &rendered), SOAP_OK);
        }
        // A fresh copy each time, so the limits are tried one by one and do not add up.
        WebserviceSettings settings = TestSettings();
        l.set(settings);
        WebserviceClient ws(settings);
        ws.SetEndpoint(s_server->Url());
        std::string rendered;
        // Any error will do, because the limits need not fail with the same code.
        EXPECT_NE(CallAndRender(ws, l.kind, &rendered), SOAP_OK);
        // A string has to be empty and a user list null: what was read before the limit was hit
        // must not reach the caller as if it were the whole reply.
        EXPECT_TRUE(rendered.empty() || rendered == "null") << rendered;
    }
}

}  // namespace
