// The web-service call against servers that hold it: one that answers a byte
// now and then, one whose compressed reply inflates without end, and the
// state check that must leave the client's event loop running meanwhile.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include "CannedSoapServer.h"
#include "ChatConfig.h"
#include "HostMessageFunctions.h"
#include "MyWebManager.h"
#include "ws_test_helpers.h"

namespace {

using Clock = std::chrono::steady_clock;

// The payload is escaped markup, so once the XML is decoded the returned string is
// <result>bob:1</result>. Both drip tests send this reply, and both expect the call to give up
// before it has arrived.
const std::string kStateReply = CannedSoapServer::Http200(CannedSoapServer::Envelope(
    "<ns1:requestXMLDataResponse xmlns:ns1=\"http://service.webservice.talvix.org\">"
    "<requestXMLDataReturn>&lt;result&gt;bob:1&lt;/result&gt;</requestXMLDataReturn>"
    "</ns1:requestXMLDataResponse>"));

/// `text` in gzip form.
std::string Gzip(const std::string& text) {
    z_stream z{};
    // Adding 16 to MAX_WBITS makes zlib write a gzip header and trailer instead of its own
    // wrapper, which is what the Content-Encoding: gzip header promises.
    EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound needs the initialised stream. Its upper bound on the output is what lets the
    // single Z_FINISH call below end with Z_STREAM_END.
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    // Drops the unused zero bytes at the end, which would otherwise be counted in Content-Length
    // and sent as part of the body.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

/// An HTTP 200 reply carrying `envelope` gzip-compressed.
std::string GzipReply(const std::string& envelope) {
    const std::string body = Gzip(envelope);
    // Content-Length counts compressed bytes, so a run of 16 MiB of blanks is announced as a small
    // body and its real size shows only while inflating.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Encoding: gzip\r\n"
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string StateEnvelope(const std::string& padding) {
    return CannedSoapServer::Envelope(padding +
                                      "<ns1:requestXMLDataResponse xmlns:ns1=\"http://service.webservice.talvix.org\">"
                                      "<requestXMLDataReturn>ok</requestXMLDataReturn></ns1:requestXMLDataResponse>");
}

class WebserviceDeadline : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.Start()) << m_server.Error(); }
    CannedSoapServer m_server;
};

TEST_F(WebserviceDeadline, AServerDrippingItsReplyIsCutOffAtTheCallsDeadline) {
    // One byte every 300 ms stays far inside the per-receive time-out; the
    // whole reply would take minutes.
    m_server.SetReply(kStateReply);
    m_server.SetDrip(300);
    WebserviceSettings settings = TestSettings(10000);
    // At 300 ms a byte, about three bytes arrive within these 1000 ms.
    settings.transferTimeoutMs = 1000;
    WebserviceClient ws(settings);
    ws.SetEndpoint(m_server.Url());
    std::wstring reply;
    const Clock::time_point start = Clock::now();
    EXPECT_NE(ws.ns1__requestXMLData(L"<q/>", reply), SOAP_OK);
    // The bound leaves seconds of slack over the 1 s deadline for a slow machine, yet stays far
    // below the time the full reply needs.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
    EXPECT_EQ(reply, L"");
    m_server.SetDrip(0);
}

TEST_F(WebserviceDeadline, ACompressedReplyIsHeldToTheReplyLimitOnceInflated) {
    struct Case {
        const char* what;
        std::string padding;  // blanks between elements: nothing the limits of texts or items see
        bool ok;
    } cases[] = {
        {"small", std::string(1000, ' '), true},
        {"inflating to 16 times the limit", std::string(16 * 1024 * 1024, ' '), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_server.SetReply(GzipReply(StateEnvelope(c.padding)));
        WebserviceSettings settings = TestSettings();
        // The limit is 1 MiB: 1000 blanks plus the envelope fit, while 16 * 1024 * 1024 blanks
        // exceed it sixteenfold.
        settings.maxReplyBytes = 1024 * 1024;
        WebserviceClient ws(settings);
        ws.SetEndpoint(m_server.Url());
        std::wstring reply;
        // Compares success with the expected flag, so one line serves both cases and the failing
        // one is not tied to a particular error code.
        EXPECT_EQ(ws.ns1__requestXMLData(L"<q/>", reply) == SOAP_OK, c.ok);
        EXPECT_EQ(reply, c.ok ? L"ok" : L"");
    }
}

TEST_F(WebserviceDeadline, TheStateCheckLeavesTheEventLoopRunning) {
    const std::string home =
        (std::filesystem::temp_directory_path() / ("talvix-ws-deadline-" + std::to_string(getpid()))).string();
    // Set before SetConfig_ is called; the process id in the path keeps parallel runs apart.
    setenv("TALVIX_HOME", home.c_str(), 1);
    SetConfig_("webservice", "TransferTimeoutSeconds", "2");
    // GetBatchStateImpl takes only a name, so the server's address has to reach it through this
    // shared manager.
    MyWebManager::GetInstance()->SetLinks({{"webserviceurl", wxString::FromUTF8(m_server.Url())}});
    m_server.SetReply(kStateReply);
    m_server.SetDrip(300);

    // No loop runs inside a test body, so one is created from the application's traits. It is
    // declared before the activator and therefore outlives it, letting the activator restore the
    // previous loop first.
    std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
    wxEventLoopActivator active(loop.get());
    int ticks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
    // A tick every 50 ms allows roughly 40 during the 2 s transfer. The handler runs only if
    // events are dispatched during the call, so a call that simply blocked would leave the count
    // at 0.
    timer.Start(50);
    const Clock::time_point start = Clock::now();
    wchar_t* state = GetBatchStateImpl(L"bob");
    const Clock::duration took = Clock::now() - start;
    timer.Stop();
    ASSERT_NE(state, nullptr);
    EXPECT_STREQ(state, L"") << "cut off: no state";
    // The returned buffer belongs to the caller and is released with free, not delete.
    std::free(state);
    EXPECT_LT(took, std::chrono::seconds(10));
    // The call took seconds: the client's timers ran meanwhile.
    EXPECT_GT(ticks, 0);
    m_server.SetDrip(0);
    // The manager is a singleton that outlives this test, so the link to this server is cleared.
    MyWebManager::GetInstance()->SetLinks({});
    std::filesystem::remove_all(home);
}

}  // namespace
