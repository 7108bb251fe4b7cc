#pragma once
// The upload library: puts one local file into an FTP store.
#include <atomic>
#include <string>

/// One upload object; each call to `upload` is a complete transfer. Only
/// ftp and ftps addresses are accepted. TLS is required unless the caller
/// allows plain transfer (`SetTlsRequired(false)`: TLS when the server offers
/// it); server certificates are checked against the system CAs and an
/// optional CA file. Credentials go to the server only in the login, never
/// into the address or a log line.
class talDaxFileTransfer {
public:
    talDaxFileTransfer() = default;
    talDaxFileTransfer(const talDaxFileTransfer&) = delete;
    talDaxFileTransfer& operator=(const talDaxFileTransfer&) = delete;

    /// Prepares the transfer library once per process; nonzero on success.
    static int initCURLcode();
    /// Nonzero once the library is prepared.
    static std::atomic<int> m_bInit;

    /// Uploads `localPath` as `remoteName` (percent-encoded, joined to the
    /// address's path) to `ftpUrl`, logging in as `userName`. Answers 1 on
    /// success; 0 when the request is refused before any transfer (no ftp or
    /// ftps address, unreadable file, library not prepared); a negative
    /// transfer error otherwise, logged with its reason. `progress` and
    /// `flags` are reserved and must be null and 0.
    int upload(const char* localPath, const char* ftpUrl, const char* remoteName, const char* userName,
               const char* password, void* progress, int flags);

    /// true (default): the transfer fails unless the control and data
    /// channels are encrypted; false: encrypted when the server offers it.
    void SetTlsRequired(bool required) { m_tlsRequired = required; }
    /// A PEM file of CAs trusted beside the system's (empty: the system's only).
    void SetExtraCaFile(const std::string& path) { m_extraCaFile = path; }
    /// While `*flag` is true the transfer stops at once (within about a
    /// second) and fails; null: never stopped. The flag must outlive the uploads.
    void SetCancelFlag(const std::atomic<bool>* flag) { m_cancel = flag; }
    /// Seconds to connect, and seconds a transfer may stall before it is abandoned.
    void SetTimeouts(long connectSeconds, long stallSeconds) {
        m_connectSeconds = connectSeconds;
        m_stallSeconds = stallSeconds;
    }

private:
    bool m_tlsRequired = true;
    std::string m_extraCaFile;
    long m_connectSeconds = 20;
    long m_stallSeconds = 60;
    const std::atomic<bool>* m_cancel = nullptr;
};
