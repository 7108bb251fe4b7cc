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

/// The document of a received stanza, as parsing its text gives it, made on
/// the session thread so that its readers parse nothing: built from the tree
/// where StanzaDocument can, else parsed from `tag.xml()` once (the stream
/// guard bounded its depth, bytes and attributes). `*chars` is set to the
/// characters of the text; null when they pass `maxChars` (then nothing is
/// parsed) or the parser refuses the text.
XmlDocPtr ParsedStanzaDocument(const gloox::Tag& tag, size_t maxChars, size_t* chars);

/// A message longer than ParsedStanzaDocument reads at once, sized by the
/// bytes it took as it travelled (`*arrivedBytes`, see ArrivedBytes): parsed
/// when the user's server could have handed it on; else null, and `*head`
/// holds the start of its text, for the refusal to its sender.
XmlDocPtr ParsedLongMessage(const gloox::Tag& tag, size_t* arrivedBytes, std::string* head);

}  // namespace chatkernel
