/*
 * Reduces addresses to a form in which different spellings of one document compare equal.
 * ComparableWebAddress cleans the text, lets WebUrlChecker::Parse split off the origin, then
 * normalises path and query separately and joins them again. Fragments are left out there and
 * compared by SameWebAddressFragment. Results serve for comparison and are not meant to be loaded.
 */
#include "WebAddressForm.h"

#include <cstring>
#include <string>
#include <vector>

#include "WebUrlChecker.h"

namespace {

/// What an engine strips before parsing: tabs and line breaks anywhere,
/// spaces and controls at either end.
wxString WithoutIgnoredCharacters(const wxString& address) {
    wxString out;
    out.reserve(address.length());
    for (wxUniChar c : address)
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    size_t first = 0, end = out.length();
    while (first < end && out[first] <= ' ') ++first;
    while (end > first && out[end - 1] <= ' ') --end;
    return out.Mid(first, end - first);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Decoded(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // An incomplete or invalid escape such as "%4" or "%zz" stays as literal text, and Encoded
        // then turns its "%" into "%25".
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

/// Every byte but the unreserved characters and the delimiters escaped.
std::string Encoded(const std::string& bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // The test for 0 is needed because strchr also finds the terminating null, which would let
        // a null byte through unescaped. "%" is not in the list, so Encoded must be given decoded
        // bytes.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           (c != 0 && std::strchr("-._~!$&()*+,;=:@/?", c));
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

/// "/a/./b/../c" -> "/a/c"; a path ending in "." or ".." keeps its last "/".
std::string WithoutDotSegments(const std::string& path) {
    std::vector<std::string> kept;
    bool endsInDirectory = false;
    size_t start = 1;  // past the leading "/"
    // The "<=" gives a path ending in "/" one last empty segment, so "/a/" comes back as "/a/" and
    // stays distinct from "/a".
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string segment = path.substr(start, end - start);
        endsInDirectory = segment == "." || segment == "..";
        if (segment == "..") {
            // A ".." at the root has nothing to remove and is ignored, so "/../a" becomes "/a".
            if (!kept.empty()) kept.pop_back();
        } else if (segment != ".") {
            kept.push_back(segment);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& segment : kept) out += "/" + segment;
    // "/a/b/.." keeps just "a" and would end as "/a"; the added slash makes it "/a/".
    if (endsInDirectory || out.empty()) out += "/";
    return out;
}

}  // namespace

wxString ComparableWebAddress(const wxString& address) {
    // Cleaning comes before Parse, which refuses any address that has control characters in it.
    const wxString cleaned = WithoutIgnoredCharacters(address);
    WebOrigin origin;
    size_t rest = 0;
    if (!WebUrlChecker::Parse(cleaned, &origin, &rest)) return address;
    const std::string tail = cleaned.Mid(rest).BeforeFirst('#').utf8_string();
    const size_t mark = tail.find('?');
    std::string path = tail.substr(0, mark);
    const std::string query = mark == std::string::npos ? std::string() : tail.substr(mark + 1);
    for (char& c : path)
        if (c == '\\') c = '/';
    path = Decoded(path);
    if (path.empty() || path[0] != '/') path.insert(0, "/");
    std::string out = WithoutDotSegments(path);
    out = Encoded(out);
    // An empty query is dropped, so "/a?" and "/a" compare equal.
    if (!query.empty()) out += "?" + Encoded(Decoded(query));
    return wxString::Format("%s://%s:%d", origin.scheme, origin.host, origin.port) + wxString::FromUTF8(out);
}

wxString WebAddressFragment(const wxString& address) {
    const int hash = address.Find('#');
    return hash == wxNOT_FOUND ? wxString() : address.Mid(static_cast<size_t>(hash) + 1);
}

bool SameWebAddressFragment(const wxString& a, const wxString& b) {
    const auto comparable = [](const wxString& address) {
        // Decoding and encoding again brings "#a b" and "#a%20b" to the same "a%20b".
        return Encoded(Decoded(WebAddressFragment(WithoutIgnoredCharacters(address)).utf8_string()));
    };
    return comparable(a) == comparable(b);
}
