#pragma once
// Private to the wrapper: the shared owner of a libxml2 document.
#include <libxml/tree.h>

#include <wx/string.h>

namespace talvix::xml2 {

struct DocHolder {
    explicit DocHolder(xmlDocPtr d) : doc(d) {}
    ~DocHolder() { xmlFreeDoc(doc); }
    DocHolder(const DocHolder&) = delete;
    DocHolder& operator=(const DocHolder&) = delete;
    xmlDocPtr doc;
};

inline wxString FromXml(const xmlChar* s) {
    if (!s) return wxString();
    // Names and most values are plain ASCII: widened as they stand, without
    // the UTF-8 decoder's two passes (a tree of thousands of users reads them all).
    wchar_t wide[64];
    size_t n = 0;
    for (; n < sizeof wide / sizeof wide[0] && s[n]; ++n) {
        if (s[n] >= 0x80) return wxString::FromUTF8(reinterpret_cast<const char*>(s));
        wide[n] = static_cast<wchar_t>(s[n]);
    }
    if (s[n]) return wxString::FromUTF8(reinterpret_cast<const char*>(s));
    return wxString(wide, n);
}

/// Owns a string that libxml2 allocated.
struct XmlString {
    explicit XmlString(xmlChar* p) : s(p) {}
    ~XmlString() { xmlFree(s); }
    XmlString(const XmlString&) = delete;
    XmlString& operator=(const XmlString&) = delete;
    wxString str() const { return FromXml(s); }
    xmlChar* s;
};

void InitParser();

}  // namespace talvix::xml2
