// Times the web-service client against baselines doing the same work by hand:
// - a requestXMLData round trip through the proxy, and a plain socket client
//   posting the proxy's own request bytes to the same loopback server;
// - reading a 10,000-user getUserList reply through the proxy (bytes fed
//   through the context's I/O callbacks), and libxml2 parsing the same bytes.
// Target: within 2x of each baseline.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "GeneratedSoapServer.h"
#include "WebserviceClient.h"
#include "bench_targets.h"

namespace {

GeneratedSoapServer* Server() {
    static std::unique_ptr<GeneratedSoapServer> server = [] {
        auto s = std::make_unique<GeneratedSoapServer>();
        if (!s->Start()) s.reset();
        return s;
    }();
    return server.get();
}

WebserviceSettings Settings() { return WebserviceSettings::Defaults(); }

// ---- request bytes and canned replies through the context's callbacks -------------

struct Wire {
    std::string sent;
    std::string reply;
    size_t at = 0;
};
Wire* g_wire = nullptr;

SOAP_SOCKET OpenNothing(struct soap*, const char*, const char*, int) { return 3; }
int Record(struct soap*, const char* s, size_t n) {
    g_wire->sent.append(s, n);
    return SOAP_OK;
}
size_t Replay(struct soap*, char* buf, size_t len) {
    const size_t n = std::min(len, g_wire->reply.size() - g_wire->at);
    std::memcpy(buf, g_wire->reply.data() + g_wire->at, n);
    g_wire->at += n;
    return n;
}
int CloseNothing(struct soap*) { return SOAP_OK; }
int CloseNoSocket(struct soap*, SOAP_SOCKET) { return SOAP_OK; }
int ShutdownNoSocket(struct soap*, SOAP_SOCKET, int) { return SOAP_OK; }

void UseWire(WebserviceClient& ws, Wire* wire) {
    g_wire = wire;
    ws.soap->fopen = OpenNothing;
    ws.soap->fsend = Record;
    ws.soap->frecv = Replay;
    ws.soap->fclose = CloseNothing;
    ws.soap->fclosesocket = CloseNoSocket;
    ws.soap->fshutdownsocket = ShutdownNoSocket;
}

/// The bytes the proxy sends for a call (the call itself gets no reply).
template <class Call>
std::string RequestBytes(Call call) {
    Wire wire;
    WebserviceClient ws(Settings());
    ws.SetEndpoint(Server()->Url());
    UseWire(ws, &wire);
    call(ws);
    return wire.sent;
}

/// Posts `request` to the server over a fresh connection and returns the whole reply.
std::string PostPlain(int port, const std::string& request) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buf[65536];
        ssize_t n;
        while ((n = recv(fd, buf, sizeof buf, 0)) > 0) reply.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return reply;
}

const std::wstring kRequest = L"<request><user>alice</user><user>bob</user><state/></request>";

void BM_RequestXmlDataProxy(benchmark::State& state) {
    if (!Server()) return state.SkipWithError("no server");
    WebserviceClient ws(Settings());
    ws.SetEndpoint(Server()->Url());
    for (auto _ : state) {
        std::wstring reply;
        if (ws.ns1__requestXMLData(kRequest, reply) != SOAP_OK) return state.SkipWithError("call failed");
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_RequestXmlDataProxy)->UseRealTime();

void BM_RequestXmlDataPlainSocket(benchmark::State& state) {
    if (!Server()) return state.SkipWithError("no server");
    const std::string request = RequestBytes([](WebserviceClient& ws) {
        std::wstring reply;
        ws.ns1__requestXMLData(kRequest, reply);
    });
    for (auto _ : state) {
        const std::string reply = PostPlain(Server()->Port(), request);
        if (reply.find("requestXMLDataReturn") == std::string::npos) return state.SkipWithError("no reply");
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_RequestXmlDataPlainSocket)->UseRealTime();

/// The server's HTTP reply to getUserList for 10,000 users.
const std::string& UserListReply() {
    static const std::string reply = [] {
        const std::string request = RequestBytes([](WebserviceClient& ws) {
            ns1__getUserListResponse r;
            ws.ns1__getUserList(L"10000", r);
        });
        return PostPlain(Server()->Port(), request);
    }();
    return reply;
}

void BM_GetUserList10000Proxy(benchmark::State& state) {
    if (!Server()) return state.SkipWithError("no server");
    WebserviceSettings settings = Settings();
    WebserviceClient ws(settings);
    ws.SetEndpoint(Server()->Url());
    Wire wire;
    wire.reply = UserListReply();
    UseWire(ws, &wire);
    for (auto _ : state) {
        wire.at = 0;
        wire.sent.clear();
        ns1__getUserListResponse r;
        if (ws.ns1__getUserList(L"10000", r) != SOAP_OK || !r._getUserListReturn ||
            r._getUserListReturn->__size != 10000)
            return state.SkipWithError("reply not read");
        // Each call's results stay until the proxy goes; release them between rounds.
        soap_destroy(ws.soap);
        soap_end(ws.soap);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wire.reply.size()));
}
BENCHMARK(BM_GetUserList10000Proxy)->UseRealTime();

void BM_GetUserList10000Libxml2(benchmark::State& state) {
    if (!Server()) return state.SkipWithError("no server");
    const std::string& reply = UserListReply();
    const size_t body = reply.find("\r\n\r\n") + 4;
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(reply.data() + body, static_cast<int>(reply.size() - body), "reply.xml",
                                      nullptr, XML_PARSE_NONET);
        if (!doc) return state.SkipWithError("libxml2 refused the reply");
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_GetUserList10000Libxml2)->UseRealTime();

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetRatio("webservice-roundtrip", "BM_RequestXmlDataProxy", "BM_RequestXmlDataPlainSocket", 2.0);
    talvix::bench::TargetRatio("webservice-userlist-10k", "BM_GetUserList10000Proxy", "BM_GetUserList10000Libxml2", 2.0);
    return true;
}();
