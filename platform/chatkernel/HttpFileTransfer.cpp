#include "HttpFileTransfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include "ReceivedFileWriter.h"

namespace talvix::httpfile {
namespace {

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

/// libcurl's sockets open without close-on-exec: the programs the client
/// starts must not hold a transfer's connection.
curl_socket_t OpenCloseOnExec(void*, curlsocktype, curl_sockaddr* address) {
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

/// The system's CA folder, trusted beside an own CA file.
const char* const kSystemCaPath = "/etc/ssl/certs";

CurlHandle NewHandle(const Trust& trust) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CurlHandle curl(curl_easy_init());
    if (!curl) return curl;
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 20L);
    // A stalled transfer ends instead of hanging the worker.
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl.get(), CURLOPT_OPENSOCKETFUNCTION, OpenCloseOnExec);
    if (!trust.caFile.empty()) {
        // OpenSSL takes both: the own CA file and the system's folder.
        curl_easy_setopt(curl.get(), CURLOPT_CAINFO, trust.caFile.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_CAPATH, kSystemCaPath);
    }
    return curl;
}

int OnProgress(void* data, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
    auto* call = static_cast<std::function<bool(curl_off_t, curl_off_t, curl_off_t, curl_off_t)>*>(data);
    return (*call)(dlTotal, dlNow, ulTotal, ulNow) ? 0 : 1;
}

void Finish(CURL* curl, CURLcode code, Result* result) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result->status);
    if (code == CURLE_OPERATION_TIMEDOUT && result->error.empty()) result->error = "the transfer stalled";
    if (code != CURLE_OK && result->error.empty()) result->error = curl_easy_strerror(code);
}

/// The server's answer `status` in words the user can read.
std::string AnswerInWords(long status) {
    const std::string code = " (" + std::to_string(status) + ")";
    switch (status) {
        case 401:
        case 403: return "the server refused it" + code;
        case 404: return "the server does not have the file" + code;
        case 410: return "the file is no longer on the server" + code;
        case 413: return "the server does not take files that large" + code;
        default: break;
    }
    if (status >= 500) return "the server failed" + code;
    return "the server answered " + std::to_string(status);
}

// The most a download of unknown size may bring.
const int64_t kUnknownSizeCap = int64_t(4) << 30;

struct DownloadState {
    CURL* curl = nullptr;
    talvix::received::FileWriter* writer = nullptr;
    int64_t offset = 0;   // bytes of the part before this request
    int64_t written = 0;  // bytes written by this request
    int64_t limit = 0;    // -1 until an answer of unknown size tells its length
    int64_t room = -1;    // free bytes of the part's file system when it began; -1: not known
    bool sizeOffered = true;
    bool lengthTold = false;
    bool noRoom = false;
    bool checked = false;
    bool ranged = false;
    std::string error;
};

/// The most a file of unknown size may bring: the cap, less when the disk has less room.
int64_t UnknownSizeLimit(const DownloadState& s) {
    return s.room >= 0 && s.room < kUnknownSizeCap ? s.room : kUnknownSizeCap;
}

/// Why a file of unknown size bringing more than `UnknownSizeLimit` is stopped.
void StopBeyondLimit(DownloadState* s) {
    s->noRoom = s->room >= 0 && s->room < kUnknownSizeCap;
    s->error = s->noRoom ? "there is not enough free space for it"
                         : "it is larger than the 4 GiB a file of unknown size may have";
}

size_t OnDownloadData(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<DownloadState*>(user);
    const size_t n = size * count;
    if (!s->checked) {
        s->checked = true;
        long status = 0;
        curl_easy_getinfo(s->curl, CURLINFO_RESPONSE_CODE, &status);
        if (status == 206) {
            s->ranged = true;
        } else if (status == 200) {
            // The whole file again: what was there is replaced.
            if (s->offset > 0 && (ftruncate(s->writer->Fd(), 0) != 0 || lseek(s->writer->Fd(), 0, SEEK_SET) != 0)) {
                s->error = "cannot restart the partial file";
                return 0;
            }
            s->writer->EndsAt(0);
            s->offset = 0;
        } else {
            return n;  // an error page: not written; the status reports it
        }
    }
    long status = 0;
    curl_easy_getinfo(s->curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200 && status != 206) return n;
    if (s->limit < 0) {
        // The offer told no size: the answer's length is the file's, within
        // the cap and the room on the disk; one too long stops at once.
        curl_off_t length = -1;
        curl_easy_getinfo(s->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        s->lengthTold = length >= 0;
        if (length > UnknownSizeLimit(*s)) {
            StopBeyondLimit(s);
            return 0;
        }
        s->limit = s->lengthTold ? static_cast<int64_t>(length) : UnknownSizeLimit(*s);
    }
    if (s->offset + s->written + static_cast<int64_t>(n) > s->limit) {
        if (s->sizeOffered)
            s->error = "the server sent more than the offered size";
        else if (s->lengthTold)
            s->error = "the server sent more than the length it announced";
        else
            StopBeyondLimit(s);
        return 0;
    }
    if (!s->writer->Write(data, n)) {
        s->error = "cannot write the file";
        return 0;
    }
    s->written += static_cast<int64_t>(n);
    return n;
}

}  // namespace

Result PutFile(const std::string& url, const std::vector<std::pair<std::string, std::string>>& headers,
               const std::string& path, const std::string& contentType, const Progress& progress,
               const Trust& trust) {
    Result result;
    FILE* raw = fopen(path.c_str(), "rbe");
    if (!raw) {
        result.error = "cannot read the file";
        return result;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(raw, fclose);
    struct stat st{};
    if (fstat(fileno(raw), &st) != 0 || !S_ISREG(st.st_mode)) {
        result.error = "not a regular file";
        return result;
    }
    CurlHandle curl = NewHandle(trust);
    if (!curl) {
        result.error = "cannot start a transfer";
        return result;
    }
    curl_slist* list = nullptr;
    for (const auto& h : headers) list = curl_slist_append(list, (h.first + ": " + h.second).c_str());
    list = curl_slist_append(list, ("Content-Type: " + contentType).c_str());
    list = curl_slist_append(list, "Expect:");
    HeaderList headerList(list);
    std::function<bool(curl_off_t, curl_off_t, curl_off_t, curl_off_t)> call =
        [&](curl_off_t, curl_off_t, curl_off_t, curl_off_t ulNow) {
            return !progress || progress(ulNow, static_cast<int64_t>(st.st_size));
        };
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_READDATA, raw);
    curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(st.st_size));
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &call);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, +[](char*, size_t s, size_t n, void*) { return s * n; });
    const CURLcode code = curl_easy_perform(curl.get());
    Finish(curl.get(), code, &result);
    result.ok = code == CURLE_OK && result.status >= 200 && result.status < 300;
    if (!result.ok && result.error.empty()) result.error = AnswerInWords(result.status);
    if (result.ok) result.bytes = static_cast<int64_t>(st.st_size);
    return result;
}

Result GetFile(const std::string& url, const std::string& partPath, int64_t expectedSize, const Progress& progress,
               const Trust& trust) {
    Result result;
    talvix::received::FileWriter writer(open(partPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600));
    struct stat st{};
    if (writer.Fd() < 0 || fstat(writer.Fd(), &st) != 0 || !S_ISREG(st.st_mode)) {
        result.error = "cannot write the file";
        return result;
    }
    DownloadState state;
    state.offset = static_cast<int64_t>(st.st_size);
    state.limit = expectedSize;
    const bool sizeKnown = expectedSize >= 0;
    state.sizeOffered = sizeKnown;
    struct statvfs fs{};
    if (!sizeKnown && fstatvfs(writer.Fd(), &fs) == 0)
        // What the part holds is replaced: its bytes count as room.
        state.room = static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize) + state.offset;
    if (state.offset > expectedSize || (!sizeKnown && state.offset > 0)) {
        // Not the part of this file: start again.
        if (ftruncate(writer.Fd(), 0) != 0) {
            result.error = "cannot restart the partial file";
            return result;
        }
        state.offset = 0;
    }
    writer.EndsAt(state.offset);
    state.writer = &writer;
    if (sizeKnown && state.offset == expectedSize) {
        // A whole part left by an earlier run: on the disk before it is said to have arrived.
        result.ok = writer.Finish();
        result.error = result.ok ? "" : "cannot write the file";
        result.bytes = expectedSize;
        return result;
    }
    CurlHandle curl = NewHandle(trust);
    if (!curl) {
        result.error = "cannot start a transfer";
        return result;
    }
    state.curl = curl.get();
    std::function<bool(curl_off_t, curl_off_t, curl_off_t, curl_off_t)> call =
        [&](curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
            return !progress || progress(state.offset + state.written, expectedSize);
        };
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    if (state.offset > 0) curl_easy_setopt(curl.get(), CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(state.offset));
    // Fewer, larger writes for big files.
    curl_easy_setopt(curl.get(), CURLOPT_BUFFERSIZE, 512L * 1024);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, OnDownloadData);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &call);
    const CURLcode code = curl_easy_perform(curl.get());
    result.error = state.error;
    Finish(curl.get(), code, &result);
    result.ranged = state.ranged;
    result.noRoom = state.noRoom;
    // A file of unknown size is fetched whole each time: what came of one
    // stopped at its limit is no part to continue, only space taken.
    if (!sizeKnown && !state.error.empty() && state.written > 0 && ftruncate(writer.Fd(), 0) == 0) state.written = 0;
    result.bytes = state.offset + state.written;
    // Without a known size curl's own check of the announced length stands.
    result.ok = code == CURLE_OK && (result.status == 200 || result.status == 206) &&
                (sizeKnown ? result.bytes == expectedSize : result.status == 200);
    if (result.ok && !writer.Finish()) {
        result.ok = false;
        result.error = "cannot write the file";
    }
    if (!result.ok && result.error.empty())
        result.error = result.status == 200 || result.status == 206
                           ? "the file ended after " + std::to_string(result.bytes) + " bytes"
                           : AnswerInWords(result.status);
    return result;
}

std::string OriginOf(const std::string& url) {
    std::string lower = url;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const size_t scheme = lower.find("://");
    if (scheme == std::string::npos) return std::string();
    const std::string name = lower.substr(0, scheme);
    if (name != "http" && name != "https") return std::string();
    const size_t end = lower.find_first_of("/?#", scheme + 3);
    const std::string authority = lower.substr(scheme + 3, end == std::string::npos ? std::string::npos : end - scheme - 3);
    if (authority.empty() || authority.find('@') != std::string::npos) return std::string();
    return name + "://" + authority;
}

bool IsAllowedScheme(const std::string& url) {
    const std::string origin = OriginOf(url);
    if (origin.rfind("https://", 0) == 0) return true;
    if (origin.rfind("http://", 0) != 0) return false;
    std::string host = origin.substr(7);
    if (!host.empty() && host[0] == '[') return host.rfind("[::1]", 0) == 0;
    host = host.substr(0, host.find(':'));
    const bool dotted = !host.empty() && host.find_first_not_of("0123456789.") == std::string::npos;
    return host == "localhost" || (dotted && host.rfind("127.", 0) == 0);
}

}  // namespace talvix::httpfile
