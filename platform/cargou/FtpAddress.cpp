/*
 * Checks FTP store addresses and builds the address of an uploaded file from them. Both scheme
 * tests go through LowerScheme, so they ignore case in the same way. JoinRemoteName does no
 * checking of its own: it relies on "://" being present, so an address must pass IsFtpAddress
 * first.
 */
#include "FtpAddress.h"

#include <algorithm>
#include <cctype>

namespace cargou {

namespace {

// Empty when there is no "://". Lowering keeps the length, which lets IsFtpAddress use it to find
// where the host starts in the original text.
std::string LowerScheme(const std::string& url) {
    const auto colon = url.find("://");
    if (colon == std::string::npos) return std::string();
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme;
}

bool IsUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

}  // namespace

bool IsFtpAddress(const std::string& url) {
    const std::string scheme = LowerScheme(url);
    if (scheme != "ftp" && scheme != "ftps") return false;
    const std::string rest = url.substr(scheme.size() + 3);
    if (rest.empty() || rest[0] == '/') return false;  // no host
    // No control characters or spaces: they would end up in FTP commands.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

bool IsImplicitTls(const std::string& url) { return LowerScheme(url) == "ftps"; }

std::string JoinRemoteName(const std::string& url, const std::string& remoteName) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string encoded;
    // The bytes are unsigned so that the shift gives a table index from 0 to 15. "a b" becomes
    // "a%20b", and "/" becomes "%2F", so a name cannot add folders to the path.
    for (unsigned char c : remoteName) {
        if (IsUnreserved(c)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0xF];
        }
    }
    std::string base = url;
    // A query or fragment has no meaning for FTP; the name joins the path.
    const auto cut = base.find_first_of("?#", base.find("://") + 3);
    if (cut != std::string::npos) base.erase(cut);
    const auto hostStart = base.find("://") + 3;
    if (base.find('/', hostStart) == std::string::npos) base += '/';
    while (base.size() > hostStart + 1 && base.back() == '/' && base[base.size() - 2] == '/') base.pop_back();
    if (base.back() != '/') base += '/';
    return base + encoded;
}

}  // namespace cargou
