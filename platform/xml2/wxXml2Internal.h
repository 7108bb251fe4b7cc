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
    return s ? wxString::FromUTF8(reinterpret_cast<const char*>(s)) : wxString();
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
