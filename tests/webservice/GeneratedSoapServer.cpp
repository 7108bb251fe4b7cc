/*
 * Implements the service side of the generated binding with small, predictable answers and runs it
 * on a thread of the test process. Start() prepares the one gSOAP context, binds the socket and
 * hands the context to AcceptLoop(), which accepts a connection, does the TLS handshake when a key
 * is set, lets the generated dispatcher call a Service method and then frees what that method
 * allocated. The destructor sets a stop flag, which the loop checks between accepts, and joins the
 * thread. The flag and the served count are atomic because both threads use them.
 */
#include "GeneratedSoapServer.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <csignal>

#include "TalvixWsServerTalvixWebserviceSoapBindingService.h"
#include "WebserviceArrayConstructors.h"

namespace TalvixWsServer {
TALVIX_WS_ARRAY_CONSTRUCTORS()
}  // namespace TalvixWsServer

namespace ws = TalvixWsServer;

namespace {

// Allocated in the context because the reply is written after the operation has returned;
// destroy() in AcceptLoop() frees it.
std::wstring* NewText(struct soap* soap, const std::wstring& text) {
    std::wstring* s = ws::soap_new__xsd__string_(soap);
    *s = text;
    return s;
}

ws::ns2__TalvixUser* NewUser(struct soap* soap, const std::wstring& username, int age) {
    ws::ns2__TalvixUser* u = ws::soap_new_ns2__TalvixUser(soap);
    u->username = NewText(soap, username);
    // Holds non-ASCII letters and markup characters, so it comes back equal only if both encoding
    // and escaping work.
    u->name = NewText(soap, L"Ünïcode <&> " + username);
    u->age = age;
    u->gender = 1;
    return u;
}

}  // namespace

/// The operations the tests call; every other one answers "no method".
class GeneratedSoapServer::Service : public ws::TalvixWebserviceSoapBindingService {
public:
    int add(int a, int b, int& sum) override {
        sum = a + b;
        return SOAP_OK;
    }
    int check_USCOREIP(const std::wstring& ip, bool& ok) override {
        ok = ip == L"127.0.0.1";
        return SOAP_OK;
    }
    int requestXMLData(const std::wstring& request, std::wstring& reply) override {
        reply = L"<reply>" + request + L"</reply>";
        return SOAP_OK;
    }
    int print(ws::ns1__printResponse&) override { return SOAP_OK; }
    int getUser(const std::wstring& username, ws::ns1__getUserResponse& r) override {
        // The runtime sends this to the caller as a fault that blames the client.
        if (username.empty()) return soap_senderfault("no such user", nullptr);
        r._getUserReturn = NewUser(soap, username, 33);
        return SOAP_OK;
    }
    /// `count` users named u0, u1 ...; every third entry null.
    int getUserList(const std::wstring& count, ws::ns1__getUserListResponse& r) override {
        const int n = std::stoi(count);
        auto* array = ws::soap_new_ArrayOfTalvixUser(soap);
        array->__size = n;
        // One slot more than needed, so a count of 0 still asks for a non-empty block. A count of
        // 4 gives u0, u1, null, u3, each user with its index as age.
        array->__ptr = static_cast<ws::ns2__TalvixUser**>(soap_malloc(soap, sizeof(ws::ns2__TalvixUser*) * (n + 1)));
        for (int i = 0; i < n; ++i)
            array->__ptr[i] = i % 3 == 2 ? nullptr : NewUser(soap, L"u" + std::to_wstring(i), i);
        r._getUserListReturn = array;
        return SOAP_OK;
    }
    int getUserBindGroups(const std::wstring& username, ws::ns1__getUserBindGroupsResponse& r) override {
        auto* array = ws::soap_new_ArrayOf_USCORExsd_USCOREstring(soap);
        array->__size = 2;
        array->__ptr = ws::soap_new__xsd__string_(soap, 2);
        array->__ptr[0] = username + L"-a";
        array->__ptr[1] = username + L"-b";
        r._getUserBindGroupsReturn = array;
        return SOAP_OK;
    }
    /// One item per kind of value: int, string and a user record.
    int getUserEncryptMap(const std::wstring& a, const std::wstring& b, ws::ns1__getUserEncryptMapResponse& r) override {
        auto* map = ws::soap_new_ns3__Map(soap);
        map->__sizeitem = 3;
        // soap_malloc() does not clear the memory, so the loop below has to set all three
        // pointers.
        map->item = static_cast<ws::ns3__mapItem**>(soap_malloc(soap, 3 * sizeof(ws::ns3__mapItem*)));
        for (int i = 0; i < 3; ++i) {
            map->item[i] = ws::soap_new_ns3__mapItem(soap);
            auto* key = ws::soap_new_xsd__string(soap);
            key->__item = L"k" + std::to_wstring(i);
            map->item[i]->key = key;
        }
        auto* number = ws::soap_new_xsd__int(soap);
        number->__item = 42;
        map->item[0]->value = number;
        auto* text = ws::soap_new_xsd__string(soap);
        text->__item = a + b;
        map->item[1]->value = text;
        map->item[2]->value = NewUser(soap, a, 7);
        r._getUserEncryptMapReturn = map;
        return SOAP_OK;
    }
    /// The number of non-null messages, with the same record counted once per entry.
    int sendMessages(ws::ArrayOf_USCOREtns1_USCORETalvixMessage* messages, int& count) override {
        // Set before the null check, so a null list answers 0; for the entries m, null, m the
        // answer is 2.
        count = 0;
        if (messages)
            for (int i = 0; i < messages->__size; ++i) count += messages->__ptr[i] ? 1 : 0;
        return SOAP_OK;
    }
};

GeneratedSoapServer::GeneratedSoapServer() : GeneratedSoapServer(GeneratedSoapServerTls{}) {}

GeneratedSoapServer::GeneratedSoapServer(GeneratedSoapServerTls tls)
    : m_tls(std::move(tls)), m_service(std::make_unique<Service>()) {}

GeneratedSoapServer::~GeneratedSoapServer() {
    // The flag has to be set before the join, or the loop would not end. The thread is not
    // joinable when Start() failed or was never called.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

bool GeneratedSoapServer::Start(const std::string& host, int port) {
    struct soap* soap = m_service->soap;
    soap->socket_flags = MSG_NOSIGNAL;
    if (!m_tls.keyAndCertificate.empty()) {
        soap_ssl_init();
        // TLS writes to a client that gave up must not end the test with SIGPIPE.
        signal(SIGPIPE, SIG_IGN);
        // The key and certificate are passed as the name of a PEM file, not as its text. A
        // non-zero result means the context could not be set up.
        if (soap_ssl_server_context(soap, SOAP_SSL_DEFAULT, m_tls.keyAndCertificate.c_str(), nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr)) {
            m_error = "TLS context refused the key or certificate";
            return false;
        }
    }
    // Works only when set before bind(); it lets a port be bound again while old connections on it
    // are still in TIME_WAIT.
    soap->bind_flags = SO_REUSEADDR;
    if (!soap_valid_socket(m_service->bind(host.c_str(), port, 16))) {
        m_error = "cannot bind " + host + ":" + std::to_string(port);
        return false;
    }
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    // With port 0 the system picks the port, so the real number has to be read back from the
    // socket.
    getsockname(soap->master, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // Accept wakes up now and then to see whether the server is to stop.
    soap->accept_timeout = -100000;
    // gSOAP takes positive timeouts as seconds and negative ones as microseconds: 10 seconds here,
    // a tenth of a second for the accept above.
    soap->recv_timeout = soap->send_timeout = 10;
    // Started last: from here on the context belongs to the thread, and its settings must already
    // be in place.
    m_thread = std::thread([this] { AcceptLoop(); });
    return true;
}

std::string GeneratedSoapServer::Url(const std::string& host) const {
    return std::string(m_tls.keyAndCertificate.empty() ? "http" : "https") + "://" + host + ":" +
           std::to_string(m_port) + "/services/TalvixWebservice";
}

void GeneratedSoapServer::AcceptLoop() {
    struct soap* soap = m_service->soap;
    while (!m_stop) {
        // An accept that timed out gives an invalid socket, which leads back to the check of the
        // stop flag.
        if (!soap_valid_socket(m_service->accept())) continue;
        if (m_tls.keyAndCertificate.empty() || m_service->ssl_accept() == SOAP_OK) m_service->serve();
        // Goes up once per accepted connection, after it was handled, and also when its TLS
        // handshake failed.
        ++m_served;
        m_service->destroy();
    }
    soap_closesock(soap);
}
