/*
 * Uploads one local file per call to an FTP store through libcurl. initCURLcode must succeed
 * first: it sets `m_bInit`, which all objects share and upload checks before anything else. upload
 * then opens the file, joins the address and the name, and configures a fresh transfer handle from
 * the object's settings. The transfer runs on the calling thread until it ends, fails, stalls too
 * long or is cancelled through the caller's flag.
 */
#include "talDaxFileTransfer.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "FtpAddress.h"

namespace {

// Diagnostics on standard error. Never pass the password here.
void LogError(const std::string& message) { std::fprintf(stderr, "cargou: error: %s\n", message.c_str()); }

// The system's trusted certificates (Debian's ca-certificates).
const char* const kSystemCaPath = "/etc/ssl/certs";

struct CurlCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct FileClose {
    void operator()(FILE* f) const { std::fclose(f); }
};

// libcurl's progress call: a nonzero answer aborts the transfer.
int CancelCheck(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Read anew on each call, so another thread can stop a running transfer. libcurl then ends
    // with CURLE_ABORTED_BY_CALLBACK (42), and upload answers -42.
    const auto* cancel = static_cast<const std::atomic<bool>*>(flag);
    return cancel && cancel->load() ? 1 : 0;
}

/// libcurl's sockets open without close-on-exec: the programs the client
/// starts must not hold a transfer's connection.
curl_socket_t OpenCloseOnExec(void*, curlsocktype, curl_sockaddr* address) {
    // The flag is set as the socket is created; setting it afterwards would leave a moment in
    // which another thread's new program could inherit the socket.
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

}  // namespace

std::atomic<int> talDaxFileTransfer::m_bInit{0};

int talDaxFileTransfer::initCURLcode() {
    static std::once_flag once;
    // Runs once even when threads race here. A failed preparation is not retried: later calls just
    // answer 0.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK)
            m_bInit = 1;
        else
            LogError("the transfer library could not be prepared");
    });
    return m_bInit;
}

int talDaxFileTransfer::upload(const char* localPath, const char* ftpUrl, const char* remoteName,
                               const char* userName, const char* password, void* /*progress*/, int /*flags*/) {
    if (!m_bInit) return 0;
    if (!localPath || !ftpUrl || !remoteName || !*remoteName) return 0;
    const std::string url = ftpUrl;
    if (!cargou::IsFtpAddress(url)) {
        LogError("upload refused: the store's address is not an ftp or ftps address");
        return 0;
    }
    // The "e" mode is close-on-exec for the file, as for the sockets.
    std::unique_ptr<FILE, FileClose> file(std::fopen(localPath, "rbe"));
    struct stat info {};
    // Asked of the open file rather than the path, so the type and size belong to what is sent
    // even if the path is replaced meanwhile. Folders and devices are refused.
    if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        LogError(std::string("upload refused: cannot read ") + localPath);
        return 0;
    }
    std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl) {
        LogError("upload failed: no transfer handle");
        return 0;
    }
    const std::string target = cargou::JoinRemoteName(url, remoteName);
    // Starts empty so that the log line at the end can fall back to curl_easy_strerror when
    // libcurl writes no detail.
    char errorText[CURL_ERROR_SIZE] = {0};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, OpenCloseOnExec);
    curl_easy_setopt(c, CURLOPT_URL, target.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "ftp,ftps");
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    // With no read function set, libcurl reads this FILE itself.
    curl_easy_setopt(c, CURLOPT_READDATA, file.get());
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(info.st_size));
    curl_easy_setopt(c, CURLOPT_USERNAME, userName ? userName : "");
    curl_easy_setopt(c, CURLOPT_PASSWORD, password ? password : "");
    curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
    // Keeps libcurl from using signals for timeouts, which do not suit a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    if (m_cancel) {
        // Cancelled before connecting counts as refused (0), not as a transfer error.
        if (m_cancel->load()) return 0;
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, CancelCheck);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(m_cancel));
        // libcurl calls the progress function only when this is 0.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    } else {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 1L);
    }
    // CURLUSESSL_ALL fails without encryption, CURLUSESSL_TRY goes on in plain text. An ftps
    // address demands encryption even after SetTlsRequired(false).
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     (m_tlsRequired || cargou::IsImplicitTls(url)) ? CURLUSESSL_ALL : CURLUSESSL_TRY);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_extraCaFile.empty()) {
        // OpenSSL takes both: the extra file and the system's folder.
        curl_easy_setopt(c, CURLOPT_CAINFO, m_extraCaFile.c_str());
        curl_easy_setopt(c, CURLOPT_CAPATH, kSystemCaPath);
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, m_connectSeconds);
    // Less than 1 byte a second for `m_stallSeconds` ends the transfer; a slow one that keeps
    // moving has no overall limit.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, m_stallSeconds);
    curl_easy_setopt(c, CURLOPT_FTP_RESPONSE_TIMEOUT, m_stallSeconds);

    const CURLcode result = curl_easy_perform(c);
    if (result == CURLE_OK) return 1;
    LogError(std::string("upload of ") + remoteName + " failed: " +
             (errorText[0] ? errorText : curl_easy_strerror(result)));
    // libcurl's error codes are positive, so the negated value never collides with 0 for refused
    // or 1 for done: a denied login (67) gives -67.
    return -static_cast<int>(result);
}
