/*
 * Runs a GnuTLS client session over memory buffers, with gloox doing the network transfer.
 * decrypt() adds received bytes to `incoming`, from which Pull feeds GnuTLS; Push gathers the
 * output in `outgoing`, and Flush hands it to the handler. handshake() takes the first step and
 * decrypt() the later ones, until ContinueHandshake has a result, checks the certificate and
 * reports it. From then on decrypt() reads records and encrypt() writes them.
 */
#include "VerifiedTls.h"

#include <errno.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

#include <cstring>
#include <memory>

namespace chatkernel {

struct VerifiedTls::Impl {
    VerifiedTls* owner = nullptr;
    gnutls_certificate_credentials_t credentials = nullptr;
    gnutls_session_t session = nullptr;
    std::string incoming;  // encrypted bytes not yet read by GnuTLS
    std::string outgoing;  // encrypted bytes of the current step, sent in one piece
    bool handshaking = false;
    // Set by a failed handshake or a fatal read or send error; encrypt() and decrypt() then refuse
    // work until cleanup() clears it.
    bool failed = false;
    bool starved = false;  // the last pull found nothing to read

    static ssize_t Push(gnutls_transport_ptr_t ptr, const void* data, size_t size) {
        auto* self = static_cast<Impl*>(ptr);
        self->outgoing.append(static_cast<const char*>(data), size);
        return static_cast<ssize_t>(size);
    }
    /// One write per step: GnuTLS pushes a record in pieces, and small
    /// writes in a row stall on delayed acknowledgements.
    void Flush() {
        if (outgoing.empty()) return;
        std::string data;
        // Emptied before the handler runs, so a nested encrypt() from there starts with a fresh
        // buffer and sends nothing twice.
        data.swap(outgoing);
        owner->m_handler->handleEncryptedData(owner, data);
    }
    static ssize_t Pull(gnutls_transport_ptr_t ptr, void* data, size_t size) {
        auto* self = static_cast<Impl*>(ptr);
        if (self->incoming.empty()) {
            self->starved = true;
            // An empty buffer means "not yet", not the end of the stream: returning 0 would tell
            // GnuTLS that the peer had closed.
            gnutls_transport_set_errno(self->session, EAGAIN);
            return -1;
        }
        const size_t n = std::min(size, self->incoming.size());
        std::memcpy(data, self->incoming.data(), n);
        self->incoming.erase(0, n);
        return static_cast<ssize_t>(n);
    }
};

VerifiedTls::VerifiedTls(gloox::TLSHandler* handler, const std::string& domain, std::vector<std::string> caFiles)
    : gloox::TLSBase(handler, domain), m_impl(std::make_unique<Impl>()), m_caFiles(std::move(caFiles)) {
    m_impl->owner = this;
}

VerifiedTls::~VerifiedTls() {
    cleanup();
}

// The arguments are not used: trust comes from the system store and m_caFiles. After a failure
// halfway, m_valid stays false and the next cleanup() frees what was allocated.
bool VerifiedTls::init(const std::string&, const std::string&, const gloox::StringList&) {
    cleanup();
    if (gnutls_certificate_allocate_credentials(&m_impl->credentials) < 0) return false;
    // Distrust a file that does not load rather than failing the whole set.
    gnutls_certificate_set_x509_system_trust(m_impl->credentials);
    for (const std::string& file : m_caFiles)
        gnutls_certificate_set_x509_trust_file(m_impl->credentials, file.c_str(), GNUTLS_X509_FMT_PEM);
    if (gnutls_init(&m_impl->session, GNUTLS_CLIENT) < 0) return false;
    gnutls_set_default_priority(m_impl->session);
    gnutls_credentials_set(m_impl->session, GNUTLS_CRD_CERTIFICATE, m_impl->credentials);
    gnutls_server_name_set(m_impl->session, GNUTLS_NAME_DNS, m_server.data(), m_server.size());
    gnutls_transport_set_ptr(m_impl->session, m_impl.get());
    gnutls_transport_set_push_function(m_impl->session, &Impl::Push);
    gnutls_transport_set_pull_function(m_impl->session, &Impl::Pull);
    m_valid = true;
    return true;
}

void VerifiedTls::cleanup() {
    // The session goes first, because it refers to the credentials without owning them.
    if (m_impl->session) {
        gnutls_deinit(m_impl->session);
        m_impl->session = nullptr;
    }
    if (m_impl->credentials) {
        gnutls_certificate_free_credentials(m_impl->credentials);
        m_impl->credentials = nullptr;
    }
    m_impl->incoming.clear();
    m_impl->handshaking = false;
    m_impl->failed = false;
    m_secure = false;
    m_valid = false;
}

void VerifiedTls::setCACerts(const gloox::StringList& cacerts) {
    // The session's own list (system + settings) is what counts; gloox passes its empty one.
    for (const std::string& ca : cacerts) m_caFiles.push_back(ca);
}

void VerifiedTls::setClientCert(const std::string& clientKey, const std::string& clientCerts) {
    m_clientKey = clientKey;
    m_clientCerts = clientCerts;
}

// True means only that the handshake is under way; its outcome comes through
// handleHandshakeResult, during this call or a later decrypt().
bool VerifiedTls::handshake() {
    m_started = true;
    if (!m_valid && !init()) {
        gloox::CertInfo info;
        info.status = gloox::CertInvalid;
        m_handler->handleHandshakeResult(this, false, info);
        return false;
    }
    m_impl->handshaking = true;
    ContinueHandshake();
    return true;
}

void VerifiedTls::ContinueHandshake() {
    const int rc = gnutls_handshake(m_impl->session);
    // Sent before rc is looked at: on AGAIN the server may be waiting for just these bytes, and
    // without them the handshake would stall.
    m_impl->Flush();
    if (rc == GNUTLS_E_AGAIN || rc == GNUTLS_E_INTERRUPTED) return;
    m_impl->handshaking = false;
    gloox::CertInfo info;
    info.status = gloox::CertOk;
    info.chain = false;
    if (rc < 0) {
        m_impl->failed = true;
        info.status = gloox::CertInvalid;
        m_handler->handleHandshakeResult(this, false, info);
        return;
    }
    unsigned int status = 0;
    gnutls_typed_vdata_st name{};
    name.type = GNUTLS_DT_DNS_HOSTNAME;
    name.data = reinterpret_cast<unsigned char*>(const_cast<char*>(m_server.c_str()));
    // Zero tells GnuTLS that the name is null-terminated.
    name.size = 0;
    // The return code says whether the check could run, `status` what it found. A check that could
    // not run counts as an invalid certificate.
    if (gnutls_certificate_verify_peers(m_impl->session, &name, 1, &status) < 0) status = GNUTLS_CERT_INVALID;
    if (status != 0) {
        info.status = gloox::CertInvalid;
        if (status & GNUTLS_CERT_SIGNER_NOT_FOUND) info.status |= gloox::CertSignerUnknown;
        if (status & GNUTLS_CERT_REVOKED) info.status |= gloox::CertRevoked;
        if (status & GNUTLS_CERT_EXPIRED) info.status |= gloox::CertExpired;
        if (status & GNUTLS_CERT_NOT_ACTIVATED) info.status |= gloox::CertNotActive;
        if (status & GNUTLS_CERT_UNEXPECTED_OWNER) info.status |= gloox::CertWrongPeer;
        if (status & GNUTLS_CERT_SIGNER_NOT_CA) info.status |= gloox::CertSignerNotCa;
    } else {
        info.chain = true;
    }
    unsigned int count = 0;
    const gnutls_datum_t* peers = gnutls_certificate_get_peers(m_impl->session, &count);
    gnutls_x509_crt_t cert = nullptr;
    // These fields only describe the server's own certificate, the first in the list. If it cannot
    // be parsed they stay unset and the verdict above stands.
    if (peers && count > 0 && gnutls_x509_crt_init(&cert) == 0) {
        if (gnutls_x509_crt_import(cert, &peers[0], GNUTLS_X509_FMT_DER) == 0) {
            char dn[256];
            size_t size = sizeof dn;
            if (gnutls_x509_crt_get_issuer_dn(cert, dn, &size) == 0) info.issuer = dn;
            // The call before overwrote `size` with the length of the issuer's name, so the buffer
            // size is set again.
            size = sizeof dn;
            if (gnutls_x509_crt_get_dn(cert, dn, &size) == 0) info.server = dn;
            info.date_from = static_cast<int>(gnutls_x509_crt_get_activation_time(cert));
            info.date_to = static_cast<int>(gnutls_x509_crt_get_expiration_time(cert));
        }
        gnutls_x509_crt_deinit(cert);
    }
    const char* protocol = gnutls_protocol_get_name(gnutls_protocol_get_version(m_impl->session));
    if (protocol) info.protocol = protocol;
    const char* cipher = gnutls_cipher_get_name(gnutls_cipher_get(m_impl->session));
    if (cipher) info.cipher = cipher;
    m_certInfo = info;
    // Set before the callback, so the handler can already encrypt from inside it. The `true`
    // passed there means the TLS handshake finished; the certificate's verdict is in info.status.
    m_secure = true;
    // gloox asks its connection listener (onTLSConnect) whether to go on.
    m_handler->handleHandshakeResult(this, true, info);
    // Records that came along with the last handshake bytes are read now, as no further decrypt()
    // need follow. A cleanup() from inside the callback empties the buffer and so skips this.
    if (!m_impl->incoming.empty()) ReadRecords();
}

// Returns the number of encrypted bytes taken, not of plain text, which goes to
// handleDecryptedData.
int VerifiedTls::decrypt(const std::string& data) {
    if (!m_valid || m_impl->failed) return 0;
    m_impl->incoming += data;
    if (m_impl->handshaking) {
        ContinueHandshake();
        return static_cast<int>(data.size());
    }
    if (m_secure) ReadRecords();
    return static_cast<int>(data.size());
}

void VerifiedTls::ReadRecords() {
    std::string plain;
    char buffer[16 * 1024];
    for (;;) {
        m_impl->starved = false;
        const ssize_t n = gnutls_record_recv(m_impl->session, buffer, sizeof buffer);
        if (n > 0) {
            plain.append(buffer, static_cast<size_t>(n));
            continue;
        }
        // TLS 1.3 answers AGAIN after a post-handshake message (a session
        // ticket) even when more records wait in the buffer.
        if (n == GNUTLS_E_AGAIN || n == GNUTLS_E_INTERRUPTED) {
            // Stops once Pull ran dry and no decrypted bytes are left. With a ticket and a message
            // buffered, the first pass gets AGAIN unstarved, the second returns the message and
            // the third ends here.
            if (m_impl->starved && gnutls_record_check_pending(m_impl->session) == 0) break;
            continue;
        }
        if (n < 0 && !gnutls_error_is_fatal(static_cast<int>(n))) continue;
        if (n < 0) m_impl->failed = true;
        break;  // closed or fatal: gloox sees the connection end
    }
    // Reading can make GnuTLS produce output of its own, which goes out before the plain text is
    // delivered.
    m_impl->Flush();
    if (!plain.empty()) m_handler->handleDecryptedData(this, plain);
}

bool VerifiedTls::encrypt(const std::string& data) {
    if (!m_secure || m_impl->failed) return false;
    size_t done = 0;
    // A record holds at most 16384 bytes, so 40000 bytes take at least three passes; Flush then
    // sends the records together.
    while (done < data.size()) {
        const ssize_t n = gnutls_record_send(m_impl->session, data.data() + done, data.size() - done);
        if (n == GNUTLS_E_AGAIN || n == GNUTLS_E_INTERRUPTED) continue;
        if (n < 0) {
            m_impl->failed = true;
            // Drops the records already queued, so that no later Flush sends part of a failed
            // message.
            m_impl->outgoing.clear();
            return false;
        }
        done += static_cast<size_t>(n);
    }
    m_impl->Flush();
    return true;
}

}  // namespace chatkernel
