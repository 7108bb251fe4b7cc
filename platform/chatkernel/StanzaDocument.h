#pragma once
// A received stanza's element tree, turned into the XML document the GUI
// thread reads, on the session thread and without writing it out as text.
#include <cstddef>
#include <memory>

struct _xmlDoc;  // libxml2's document
namespace gloox {
class Tag;
}

namespace chatkernel {

struct FreeXmlDoc {
    void operator()(_xmlDoc* doc) const;
};
/// A whole libxml2 document with one owner: built on one thread, it may be
/// handed to another and used there (never by both).
using XmlDocPtr = std::unique_ptr<_xmlDoc, FreeXmlDoc>;

/// The document that parsing `tag.xml()` would give, built straight from the
/// tree; `*chars` is set to the characters of that text (what the size limit
/// counts). Null when only the text gives the same document: text beside
/// child elements (gloox keeps no order between them), a namespace prefix
/// the stanza does not declare, an empty namespace, a repeated attribute, a
/// carriage return, or a name or character XML does not allow. The caller
/// then writes the text out instead.
XmlDocPtr StanzaDocument(const gloox::Tag& tag, size_t* chars);

}  // namespace chatkernel
