#include "WebserviceClient.h"

#include <openssl/ssl.h>
#include <sys/socket.h>

#include <csignal>

#include <mutex>

namespace {

void InitialiseTlsOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        soap_ssl_init();
        // OpenSSL writes to the socket itself: a peer that closes during a
        // TLS write would otherwise end the whole client with SIGPIPE.
        struct sigaction current {};
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
    });
}

/// gSOAP time-outs: positive values are seconds, negative ones microseconds.
int RuntimeTimeout(int ms) { return ms % 1000 == 0 ? ms / 1000 : -ms * 1000; }

}  // namespace

WebserviceClient::WebserviceClient(const WebserviceSettings& settings) {
    if (soap) ApplySettings(settings);
}

WebserviceClient::~WebserviceClient() {
    // Released here, while the namespace table the context points to still exists.
    if (soap) {
        soap_destroy(soap);
        soap_end(soap);
        soap_free(soap);
        soap = nullptr;
    }
}

void WebserviceClient::ApplySettings(const WebserviceSettings& settings) {
    SetEndpoint(settings.defaultEndpoint);

    m_operationNamespace = settings.operationNamespace;
    m_recordNamespace = settings.recordNamespace;
    // The order of the table is the order of the declarations in every envelope.
    m_namespaces = {
        {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/*/soap-envelope", nullptr},
        {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/*/soap-encoding", nullptr},
        {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
        {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
        {"ns2", m_recordNamespace.c_str(), nullptr, nullptr},
        {"ns3", "http://xml.apache.org/xml-soap", nullptr, nullptr},
        {"ns1", m_operationNamespace.c_str(), nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr},
    };
    soap_set_namespaces(soap, m_namespaces.data());

    // A server that accepts and never answers must not hold the caller.
    const int timeout = RuntimeTimeout(settings.timeoutMs);
    soap->connect_timeout = timeout;
    soap->send_timeout = timeout;
    soap->recv_timeout = timeout;
    soap->transfer_timeout = RuntimeTimeout(settings.transferTimeoutMs);
    soap->socket_flags = MSG_NOSIGNAL;
    // A reply past these limits fails the call instead of exhausting memory
    // (the reply's size counts its bytes after decompression).
    soap->recv_maxlength = static_cast<ULONG64>(settings.maxReplyBytes);
    soap->maxlength = settings.maxTextLength;
    soap->maxoccurs = static_cast<size_t>(settings.maxItems);

    // https: chain against the system's CAs and the configured CA file, host
    // name checked. The runtime makes the TLS context on the first https
    // connect, so plain http calls do not pay for it.
    InitialiseTlsOnce();
    m_caFile = settings.caFile;
    soap->ssl_flags = SOAP_SSL_DEFAULT;
    soap->cafile = m_caFile.empty() ? nullptr : m_caFile.c_str();
    soap->capath = nullptr;
    m_runtimeTlsSetup = soap->fsslauth;
    soap->user = this;
    soap->fsslauth = &WebserviceClient::SetUpTls;
}

int WebserviceClient::SetUpTls(struct soap* soap) {
    auto* self = static_cast<WebserviceClient*>(soap->user);
    const int status = self->m_runtimeTlsSetup(soap);
    if (status == SOAP_OK && soap->ctx) SSL_CTX_set_default_verify_paths(soap->ctx);
    return status;
}

void WebserviceClient::SetEndpoint(const std::string& url) {
    m_endpoint = url;
    soap_endpoint_url = m_endpoint.c_str();
}

std::string WebserviceClient::FaultCode() const {
    if (!soap || soap->error == SOAP_OK) return std::string();
    const char** code = soap_faultcode(soap);
    return code && *code ? *code : "";
}

std::string WebserviceClient::FaultText() const {
    if (!soap || soap->error == SOAP_OK) return std::string();
    const char** text = soap_faultstring(soap);
    return text && *text ? *text : "";
}
