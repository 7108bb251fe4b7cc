/*
 * Turns the bytes of a downloaded chunk into text and cuts that text up, keeping no state between
 * calls. The result of one step fits the next: base64 to bytes, bytes to text in a given charset,
 * text to records at "||", a record to fields at "%%", and a field to a number. Malformed input
 * does not stop the work but is skipped, replaced or read as empty; only the charset conversion
 * tells its caller, through `lossy`.
 */
#include "OrgDownloadText.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace orgcache {

namespace {

int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

/// One byte run converted as well as it goes: each sequence of up to four
/// bytes that converts is kept, every other byte becomes U+FFFD.
wxString ConvertLossy(const char* data, size_t size, const wxMBConv& conv) {
    wxString out;
    size_t i = 0;
    while (i < size) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        // ASCII bytes are copied without asking `conv`, which presumes a charset where values
        // below 0x80 stand for themselves.
        if (c < 0x80) {
            out += static_cast<wchar_t>(c);
            ++i;
            continue;
        }
        size_t used = 0;
        // The shortest length that converts wins. In UTF-8 the bytes C3 A9 fail at n = 1 and give
        // one character at n = 2. C3 followed by "A" converts at no length, so C3 alone is
        // replaced and "A" survives.
        for (size_t n = 1; n <= 4 && i + n <= size && !used; ++n) {
            const wxWCharBuffer w = conv.cMB2WC(data + i, n, nullptr);
            if (w.data() && w.length() > 0) {
                out += wxString(w.data(), w.length());
                used = n;
            }
        }
        if (!used) {
            out += wxUniChar(0xFFFD);
            used = 1;
        }
        i += used;
    }
    return out;
}

/// The whole run converted, or false.
bool ConvertStrict(const char* data, size_t size, const wxMBConv& conv, wxString* out) {
    // Empty input counts as converted, whatever `conv` would answer for it.
    if (size == 0) {
        out->clear();
        return true;
    }
    const wxWCharBuffer w = conv.cMB2WC(data, size, nullptr);
    if (!w.data()) return false;
    out->assign(w.data(), w.length());
    return true;
}

}  // namespace

std::string DecodeBase64(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3 / 4);
    unsigned bits = 0;
    int count = 0;
    for (unsigned char c : text) {
        const int v = Base64Value(c);
        // The "=" padding has no value either and is passed over here. "TQ==" gives 19 and 16, so
        // 12 bits: the upper eight are 77, "M", and the four left over are dropped at the end.
        if (v < 0) continue;
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            const char byte = static_cast<char>((bits >> count) & 0xFF);
            if (byte == '\0') return out;
            out += byte;
        }
    }
    return out;
}

std::vector<wxString> SplitRecords(const wxString& text) {
    std::vector<wxString> records;
    size_t start = 0;
    for (;;) {
        // Empty records count: "a||b||c" gives "a" and "b", while "||||" gives two empty records.
        const size_t end = text.find("||", start);
        if (end == wxString::npos) break;
        records.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return records;
}

RecordFields SplitFields(const wxString& record) {
    RecordFields fields;
    size_t start = 0;
    for (int i = 0; i < kRecordFields; ++i) {
        const size_t end = record.find("%%", start);
        if (end == wxString::npos) {
            fields[i] = record.substr(start);
            break;
        }
        fields[i] = record.substr(start, end - start);
        start = end + 2;
    }
    return fields;
}

bool IsNumericText(const wxString& text) {
    size_t i = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) i = 1;
    // A sign needs a digit after it, whereas an empty text passes. Length is not limited, so a
    // text accepted here may still exceed int.
    if (i == 1 && text.length() == 1) return false;
    for (; i < text.length(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

int DecimalValue(const wxString& text) {
    const wxScopedCharBuffer ascii = text.utf8_str();
    errno = 0;
    const long long v = std::strtoll(ascii.data(), nullptr, 10);
    // strtoll itself stops at the limits of long long, so even a text of thirty digits arrives
    // here with the right sign and is clamped: "2147483648" gives INT_MAX.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

wxString ConvertChunk(const std::string& bytes, const wxMBConv& conv, bool* lossy) {
    wxString text;
    // `*lossy` is left untouched on this path, so the caller must set it to false beforehand.
    if (ConvertStrict(bytes.data(), bytes.size(), conv, &text)) return text;
    if (lossy) *lossy = true;
    // Record by record, so that one bad byte costs at most its own record's text.
    text.clear();
    size_t start = 0;
    for (;;) {
        const size_t end = bytes.find("||", start);
        const size_t stop = end == std::string::npos ? bytes.size() : end;
        wxString part;
        if (!ConvertStrict(bytes.data() + start, stop - start, conv, &part))
            part = ConvertLossy(bytes.data() + start, stop - start, conv);
        text += part;
        if (end == std::string::npos) break;
        // The separator is put back so that the text splits into the same records as the bytes
        // did.
        text += "||";
        start = end + 2;
    }
    return text;
}

}  // namespace orgcache
