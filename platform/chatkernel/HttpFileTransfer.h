#pragma once
// Moving one file over http(s) with libcurl: an upload to a slot of the
// upload service and a resumable download. No wx, no XMPP: used by the
// client's transfers and by the test peer alike. Blocking; run on a worker.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace talvix::httpfile {

/// Called while bytes move: done and total so far; answer false to stop.
using Progress = std::function<bool(int64_t done, int64_t total)>;

struct Result {
    bool ok = false;
    long status = 0;     ///< the http status (0: no answer)
    std::string error;   ///< why it failed, for the log and the user
    int64_t bytes = 0;   ///< bytes of the file in place after the call
    bool ranged = false; ///< the download continued an earlier part (a 206 answer)
    bool noRoom = false; ///< stopped as the file would not fit in its file system's free space
};

/// The certificate authorities a transfer trusts: the system's, and those of
/// `caFile` (a PEM file; none when empty), as the connection to the same
/// server does: a server behind an own CA serves its files too.
struct Trust {
    std::string caFile;
};

/// PUTs the file at `path` to `url` with the slot's headers.
Result PutFile(const std::string& url, const std::vector<std::pair<std::string, std::string>>& headers,
               const std::string& path, const std::string& contentType, const Progress& progress,
               const Trust& trust);

/// GETs `url` into `partPath`, continuing a part already there with a ranged
/// request. Stops with an error when the answer would grow the file beyond
/// `expectedSize`. An `expectedSize` of -1 (a link that told none) takes the
/// answer's length, fetches the whole file again and stops at 4 GiB or at the
/// free space of the part's file system, whichever is less, as soon as the
/// answer's length or its bytes pass it (`noRoom` when the space did). Never
/// follows redirects.
Result GetFile(const std::string& url, const std::string& partPath, int64_t expectedSize, const Progress& progress,
               const Trust& trust);

/// The origin of an http(s) address ("http://127.0.0.1:5280"), lower case; empty
/// when it is none. Used to keep downloads to the upload service.
std::string OriginOf(const std::string& url);

/// Whether a download from `url` is allowed: https, or plain http to a loopback address.
bool IsAllowedScheme(const std::string& url);

}  // namespace talvix::httpfile
