/*
 * Collects small helpers for JIDs, URL and address texts, file hashes and the session token. JIDs
 * are cut at the first slash and then at the first "@", either into copies by SplitJid or into
 * pointers by PartsOf for quick comparison. The session token sits behind a mutex and the load
 * flag is atomic, so different threads can use both; the other functions keep no state between
 * calls.
 */
#include "ChatHelpers.h"

#include <arpa/inet.h>

#include <atomic>
#include <fstream>
#include <mutex>

// Crypto++ keeps MD5 in its Weak namespace and wants this defined before md5.h is included.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/hex.h>
#include <cryptopp/md5.h>
#include <cryptopp/osrng.h>

namespace {

std::atomic<bool> s_loadCompleted{false};
std::mutex s_tokenMutex;
wxString s_sessionToken;

// The resource is cut off first, so an "@" inside it does not count: "u@d/r@x" gives "u", "d" and
// "r@x". Without an "@" the whole bare part is the domain. Null outputs are skipped.
void SplitJid(const wxString& jid, wxString* node, wxString* domain, wxString* resource) {
    wxString bare = jid;
    const int slash = jid.Find('/');
    if (resource) *resource = slash == wxNOT_FOUND ? wxString() : jid.Mid(slash + 1);
    if (slash != wxNOT_FOUND) bare = jid.Left(slash);
    const int at = bare.Find('@');
    if (node) *node = at == wxNOT_FOUND ? wxString() : bare.Left(at);
    if (domain) *domain = at == wxNOT_FOUND ? bare : bare.Mid(at + 1);
}

}  // namespace

namespace {

/// The node and domain of a JID as places in its text: compared without copies.
struct JidParts {
    // Points into the JID's own text and is valid only while that string exists unchanged.
    const wxStringCharType* node;
    size_t nodeLength;
    const wxStringCharType* domain;
    size_t domainLength;
};

// For "Bob@host/pc" bare is 8 and at is 3, so the node has 3 characters and the domain 8 - 3 - 1 =
// 4.
JidParts PartsOf(const wxString& jid) {
    const wxStringCharType* text = jid.wx_str();
    const size_t length = jid.length();
    size_t bare = 0;
    while (bare < length && text[bare] != '/') ++bare;
    size_t at = 0;
    while (at < bare && text[at] != '@') ++at;
    if (at == bare) return {text, 0, text, bare};
    return {text, at, text + at + 1, bare - at - 1};
}

bool SameNoCase(const wxStringCharType* a, size_t aLength, const wxStringCharType* b, size_t bLength) {
    if (aLength != bLength) return false;
    // Equal characters skip the case conversion, which keeps the usual comparison cheap.
    for (size_t i = 0; i < aLength; ++i)
        if (a[i] != b[i] && wxTolower(a[i]) != wxTolower(b[i])) return false;
    return true;
}

}  // namespace

// Ignores resource and letter case: "Ann@Host/a" equals "ann@host/b". A JID without a domain
// equals nothing, so two empty strings are not equal.
bool IsEqualJid(const wxString& a, const wxString& b) {
    const JidParts pa = PartsOf(a), pb = PartsOf(b);
    return pa.domainLength > 0 && SameNoCase(pa.node, pa.nodeLength, pb.node, pb.nodeLength) &&
           SameNoCase(pa.domain, pa.domainLength, pb.domain, pb.domainLength);
}

wxString GetJidWithoutResource(const wxString& jid) {
    const int slash = jid.Find('/');
    return slash == wxNOT_FOUND ? jid : jid.Left(slash);
}

wxString ParseName(const wxString& jid) {
    wxString node;
    SplitJid(jid, &node, nullptr, nullptr);
    return node;
}

wxString ParseServer(const wxString& jid) {
    wxString domain;
    SplitJid(jid, nullptr, &domain, nullptr);
    return domain;
}

wxString ParseResource(const wxString& jid) {
    wxString resource;
    SplitJid(jid, nullptr, nullptr, &resource);
    return resource;
}

// Encodes byte by byte in UTF-8: a space becomes "%20" and "é" becomes "%C3%A9". Slashes are
// encoded too, so pass single components and not whole URLs.
wxString UrlEncode(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    wxString out;
    for (size_t i = 0; i < utf8.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8.data()[i]);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~')
            out << static_cast<char>(c);
        else
            out << wxString::Format("%%%02X", c);
    }
    return out;
}

wxString GetFileMd5Value(const wxString& path) {
    std::ifstream in(static_cast<const char*>(path.fn_str()), std::ios::binary);
    if (!in) return wxString();
    CryptoPP::Weak::MD5 md5;
    char buffer[64 * 1024];
    while (in) {
        in.read(buffer, sizeof buffer);
        // The last, shorter read already sets the stream's fail state but still delivers bytes, so
        // they are hashed before the loop condition is tested again.
        const std::streamsize n = in.gcount();
        if (n > 0) md5.Update(reinterpret_cast<const CryptoPP::byte*>(buffer), static_cast<size_t>(n));
    }
    // A read error gives an empty result instead of the hash of a partial file.
    if (in.bad()) return wxString();
    CryptoPP::byte digest[CryptoPP::Weak::MD5::DIGESTSIZE];
    md5.Final(digest);
    wxString out;
    for (CryptoPP::byte b : digest) out << wxString::Format("%02x", b);
    return out;
}

wxString GetTalvixSession() {
    std::lock_guard<std::mutex> lock(s_tokenMutex);
    return s_sessionToken;
}

// Checks characters and length only. The colon admits IPv6 text, but brackets and slashes are
// refused.
bool IsServerAddressText(const wxString& address) {
    constexpr size_t kMaxHostLength = 253;
    if (address.empty() || address.length() > kMaxHostLength) return false;
    for (const wxUniChar c : address) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '.' && c != '-' && c != '_' && c != ':') return false;
    }
    return true;
}

bool IsServerPortText(const wxString& port) {
    // Five digits keep the sum at 99999 or less, so it cannot overflow before the range test.
    // "65536" is refused there, while "00080" passes as 80.
    if (port.empty() || port.length() > 5) return false;
    unsigned long value = 0;
    for (const wxUniChar c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c.GetValue() - '0');
    }
    return value >= 1 && value <= 65535;
}

bool IsLoopbackAddress(const wxString& host) {
    const wxScopedCharBuffer h = host.utf8_str();
    in_addr v4{};
    if (inet_pton(AF_INET, h.data(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, h.data(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

bool GetTalLoadCompleted() { return s_loadCompleted; }
void SetTalLoadCompleted(bool completed) { s_loadCompleted = completed; }

namespace chatkernel {

void SetSessionToken(const wxString& token) {
    std::lock_guard<std::mutex> lock(s_tokenMutex);
    s_sessionToken = token;
}

// Turns 16 random bytes into 32 lower-case hex digits, from a generator newly seeded by the
// operating system on each call.
wxString MakeRandomToken() {
    CryptoPP::AutoSeededRandomPool rng;
    CryptoPP::byte raw[16];
    rng.GenerateBlock(raw, sizeof raw);
    wxString out;
    for (CryptoPP::byte b : raw) out << wxString::Format("%02x", b);
    return out;
}

}  // namespace chatkernel
