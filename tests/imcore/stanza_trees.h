#pragma once
// Received stanzas as gloox parses them, and what the IM core reads of a
// document, for comparing the session's two ways from tree to document:
// built straight from the tree, or written out by gloox and parsed again.
#include <memory>
#include <string>
#include <vector>

#include <gloox/parser.h>
#include <gloox/tag.h>
#include <gloox/taghandler.h>

#include "StanzaDocument.h"
#include "wxXml2.h"

namespace talvix::test {

/// The stanzas gloox reads from `xml` inside a client stream, as trees;
/// parsing stops at the first fault, as the session's stream does.
inline std::vector<std::unique_ptr<gloox::Tag>> GlooxStanzas(const std::string& xml) {
    struct Keep : gloox::TagHandler {
        std::vector<std::unique_ptr<gloox::Tag>> tags;
        void handleTag(gloox::Tag* tag) override {
            if (tag->name() != "stream") tags.emplace_back(tag->clone());  // gloox deletes its own
        }
    } keep;
    gloox::Parser parser(&keep);
    std::string stream = "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>";
    stream += xml;
    parser.feed(stream);
    return std::move(keep.tags);
}

/// Characters of `utf8` as the size limit counts them.
inline size_t Utf8Chars(const std::string& utf8) {
    size_t n = 0;
    for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

/// Each element's namespace and name, in document order (the text form
/// does not show which declaration an element is in).
inline void AppendNamespaces(const wxXml2Node& node, wxString* out) {
    for (wxXml2Node c = node; c; c = c.GetNext()) {
        if (c.GetType() != wxXML_ELEMENT_NODE) continue;
        *out << '{' << c.GetNamespace() << '}' << c.GetName() << '(';
        AppendNamespaces(c.GetChildren(), out);
        *out << ')';
    }
}

/// The document the session hands over for `tag`, and how it differs from
/// parsing gloox's text of it: empty when it is the same document (same
/// text, same namespaces, same size). `*built` says whether a document was
/// built at all (otherwise the text is sent, as before).
inline std::string CompareWithText(const gloox::Tag& tag, bool* built) {
    size_t chars = 0;
    chatkernel::XmlDocPtr made = chatkernel::StanzaDocument(tag, &chars);
    *built = made != nullptr;
    if (!made) return std::string();
    const std::string text = tag.xml();
    wxXml2Document fromTree, fromText;
    if (!fromTree.TakeOwnership(made.release())) return "built a document without root";
    if (!fromText.LoadFromUtf8(text.data(), text.size())) return "built a document from a text that does not parse";
    std::string why;
    if (chars != Utf8Chars(text))
        why += "size " + std::to_string(chars) + " for a text of " + std::to_string(Utf8Chars(text)) + "; ";
    const wxString treeText = fromTree.GetRoot().ToString(), textText = fromText.GetRoot().ToString();
    if (treeText != textText) why += "text " + treeText.utf8_string() + " vs " + textText.utf8_string() + "; ";
    wxString treeNs, textNs;
    AppendNamespaces(fromTree.GetRoot(), &treeNs);
    AppendNamespaces(fromText.GetRoot(), &textNs);
    if (treeNs != textNs) why += "namespaces " + treeNs.utf8_string() + " vs " + textNs.utf8_string();
    return why;
}

}  // namespace talvix::test
