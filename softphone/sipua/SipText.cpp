// SIP address texts.
#include "SipText.h"

#include <cctype>
#include <cstring>

namespace sipua {

namespace {

std::string Slice(const std::string& s, long from, long len)
{
    // These checks come before the casts, since a negative value would turn into a huge size_t. A
    // length past the end is cut by substr().
    if (from < 0 || len <= 0 || from >= static_cast<long>(s.size()))
        return {};
    return s.substr(static_cast<size_t>(from), static_cast<size_t>(len));
}

// "sip:100" gives "100"; a text without "sip:", such as "sips:100", comes back whole.
std::string DropSipPrefix(const std::string& s)
{
    if (s.find("sip:") == std::string::npos)
        return s;
    return s.size() > 4 ? s.substr(4) : std::string();
}

} // namespace

std::string ExtractSipUserPart(const std::string& address)
{
    // For "Bob" <sip:100@h> with its quotes, '<' is at 6 and '@' at 14, so 7 characters from 7 on
    // are cut, "sip:100", and the result is "100".
    const size_t lt = address.find('<');
    if (lt != std::string::npos) {
        const size_t at = address.find('@', lt);
        if (at != std::string::npos)
            return DropSipPrefix(Slice(address, static_cast<long>(lt) + 1, static_cast<long>(at) - static_cast<long>(lt) - 1));
        // Without '@' the whole text in the brackets is taken and its prefix stays: <sip:host>
        // gives "sip:host".
        const size_t gt = address.find('>', lt);
        if (gt != std::string::npos)
            return Slice(address, static_cast<long>(lt) + 1, static_cast<long>(gt) - static_cast<long>(lt) - 1);
        // With no closing bracket the quoted name before '<' is used: in "Bob"<x the '<' is at 5,
        // so 3 characters from 1 on give Bob. A '<' at 2 or earlier gives an empty text.
        return Slice(address, 1, static_cast<long>(lt) - 2);
    }
    const size_t at = address.find('@');
    if (at != std::string::npos)
        return DropSipPrefix(address.substr(0, at));
    return address;
}

bool EscapeSipUser(const std::string& number, std::string& out)
{
    // `out` must not be the same string as `number`, which would be emptied here. It is filled
    // only when every character has passed.
    out.clear();
    if (number.empty())
        return false;
    static const char kAllowed[] = "-_.!~*'()&=+$,;?/";
    static const char kHex[] = "0123456789ABCDEF";
    std::string result;
    for (unsigned char c : number) {
        if (c < 0x20 || c >= 0x7f)
            return false;
        // strchr() would also match the terminating zero, but the range check above has already
        // refused that byte.
        if (std::isalnum(c) || std::strchr(kAllowed, c)) {
            result += static_cast<char>(c);
        } else {
            // '#' is 0x23 and becomes "%23"; '%' is not in the allowed set, so it becomes "%25".
            result += '%';
            result += kHex[c >> 4];
            result += kHex[c & 0xf];
        }
    }
    out = result;
    return true;
}

std::string MakeSipUri(const std::string& number, const std::string& host, const std::string& port)
{
    std::string user;
    if (!EscapeSipUser(number, user) || !IsValidSipHost(host))
        return {};
    for (char c : port)
        if (c < '0' || c > '9')
            return {};
    std::string uri = "sip:" + user + "@" + host;
    if (!port.empty())
        uri += ":" + port;
    return uri;
}

bool IsValidSipHost(const std::string& host)
{
    if (host.empty() || host.size() > 253)
        return false;
    // Only the characters are checked, not the form of the address. Colon and brackets pass for
    // IPv6, while '@', ';', '<' and spaces, which would change the meaning of the URI, do not.
    for (unsigned char c : host)
        if (!std::isalnum(c) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']')
            return false;
    return true;
}

} // namespace sipua
