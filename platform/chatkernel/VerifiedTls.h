#pragma once
// TLS for the XMPP session that verifies the server against its XMPP domain.
#include <memory>
#include <string>
#include <vector>

#include <gloox/tlsbase.h>

namespace chatkernel {

/// GnuTLS client behind gloox's TLS interface. gloox's own checks the
/// certificate against the address it connects to and could not be made to
/// trust a configured CA; this one verifies the chain against the system's
/// CAs plus the configured CA files, and the name against the XMPP domain,
/// and reports the result (CertOk or the failure bits) to onTLSConnect.
class VerifiedTls : public gloox::TLSBase {
public:
    VerifiedTls(gloox::TLSHandler* handler, const std::string& domain, std::vector<std::string> caFiles);
    ~VerifiedTls() override;

    bool init(const std::string& clientKey = gloox::EmptyString, const std::string& clientCerts = gloox::EmptyString,
              const gloox::StringList& cacerts = gloox::StringList()) override;
    bool encrypt(const std::string& data) override;
    int decrypt(const std::string& data) override;
    void cleanup() override;
    bool handshake() override;
    void setCACerts(const gloox::StringList& cacerts) override;
    void setClientCert(const std::string& clientKey, const std::string& clientCerts) override;

    /// Whether the server took up TLS at all (gloox started the handshake).
    bool HandshakeStarted() const { return m_started; }

private:
    struct Impl;
    void ContinueHandshake();
    void ReadRecords();

    std::unique_ptr<Impl> m_impl;  // GnuTLS's callbacks keep its address
    std::vector<std::string> m_caFiles;
    bool m_started = false;
};

}  // namespace chatkernel
