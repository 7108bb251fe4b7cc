#pragma once
// XML document and node handles over libxml2.
//
// A node handle keeps its document alive, so a node taken from a packet stays
// valid however long the caller holds it. An empty handle answers empty
// results to every query, so a walk over a reply with no payload cannot crash.
#include <initializer_list>
#include <memory>
#include <utility>

#include <wx/string.h>
#include <wx/xml/xml.h>  // wxXmlNodeType: wxXML_ELEMENT_NODE, wxXML_TEXT_NODE, ...

class wxInputStream;

namespace talvix::xml2 {
struct DocHolder;
}

class wxXml2Document;

/// A node of a parsed or built document; a cheap handle, copies refer to the same node.
class wxXml2Node {
public:
    wxXml2Node() = default;

    bool IsOk() const { return m_node != nullptr; }
    explicit operator bool() const { return IsOk(); }
    bool operator==(const wxXml2Node& other) const { return m_node == other.m_node; }
    bool operator!=(const wxXml2Node& other) const { return m_node != other.m_node; }

    /// Node kind (wxXML_ELEMENT_NODE, wxXML_TEXT_NODE, ...); wxXML_ELEMENT_NODE-1 (0) when empty.
    wxXmlNodeType GetType() const;
    wxString GetName() const;
    /// The node's own content: the text of a text, CDATA or comment node.
    wxString GetContent() const;
    /// All text below the node, concatenated in document order.
    wxString GetNodeContent() const;
    /// The namespace URI the element is in, or empty.
    wxString GetNamespace() const;

    wxXml2Node GetChildren() const;  ///< first child of any kind
    wxXml2Node GetNext() const;      ///< next sibling of any kind
    wxXml2Node GetParent() const;
    /// First child element, skipping text and comments; empty when none.
    wxXml2Node GetFirstChildElement() const;
    /// Next sibling element, skipping text and comments; empty when none.
    wxXml2Node GetNextElement() const;

    /// Whether the node is an element named `name` (UTF-8, exact).
    bool HasName(const char* name) const;
    /// Whether the node is an element named `name` in the namespace `uri`
    /// (UTF-8, exact; a null `name` takes any name). Compares libxml2's own
    /// strings, making none: for walks over every child of a peer's element.
    bool Is(const char* name, const char* uri) const;

    bool HasProp(const wxString& name) const;
    /// The attribute's value, or `defaultValue` when the node or attribute is missing.
    wxString GetPropVal(const wxString& name, const wxString& defaultValue = wxEmptyString) const;
    bool GetPropVal(const wxString& name, wxString* value) const;
    /// Several attributes in one walk over the element's attributes: each
    /// `{name, value}` pair's value is set when the attribute is there and
    /// left as it is when not. For records read by the thousand.
    void GetPropVals(std::initializer_list<std::pair<const char*, wxString*>> wanted) const;

    // Building. Every call on an empty handle does nothing and answers an empty handle.
    /// Appends a new element child and returns it.
    wxXml2Node AddChild(const wxString& name);
    /// Appends a deep copy of `other` (from any document) and returns the copy.
    wxXml2Node AddChild(const wxXml2Node& other);
    /// Appends an element with one text child: <name>text</name>.
    wxXml2Node AddTextChild(const wxString& name, const wxString& text);
    /// Appends a text node.
    void AddText(const wxString& text);
    /// Sets (adds or replaces) an attribute.
    void AddProperty(const wxString& name, const wxString& value);
    void SetProperty(const wxString& name, const wxString& value) { AddProperty(name, value); }
    bool DeleteProperty(const wxString& name);
    /// Removes the element's text, comment and other non-element children (not their descendants').
    void RemoveNonElementChildren();
    /// Sets the default namespace of an element (an xmlns attribute).
    void SetNamespace(const wxString& uri);

    /// The node and everything below it as XML text.
    wxString ToString() const;

private:
    friend class wxXml2Document;
    wxXml2Node(std::shared_ptr<talvix::xml2::DocHolder> doc, void* node) : m_doc(std::move(doc)), m_node(node) {}

    std::shared_ptr<talvix::xml2::DocHolder> m_doc;
    void* m_node = nullptr;  // xmlNodePtr, owned by m_doc's tree
};

/// A whole XML document. Copies share the document (it is a handle).
class wxXml2Document {
public:
    wxXml2Document() = default;
    /// Loads a file; see Load.
    explicit wxXml2Document(const wxString& filename) { Load(filename); }

    /// Parses a file. The parser never touches the network, never loads a DTD
    /// and never substitutes entities; whitespace text nodes are kept.
    bool Load(const wxString& filename, wxString* error = nullptr);
    bool Load(wxInputStream& stream, wxString* error = nullptr);
    bool LoadFromString(const wxString& text, wxString* error = nullptr);
    /// Parses UTF-8 text, whatever its declaration says (LoadFromString without the conversion).
    bool LoadFromUtf8(const char* data, size_t size, wxString* error = nullptr);
    bool LoadFromBuffer(const char* data, size_t size, wxString* error = nullptr);

    /// Takes a libxml2 document (xmlDocPtr) built elsewhere, perhaps on
    /// another thread that no longer touches it; false (and freed) when it
    /// has no root element.
    bool TakeOwnership(void* libxmlDoc, wxString* error = nullptr) { return Adopt(libxmlDoc, error); }
    /// Gives the libxml2 document up to the caller, who frees it, when no
    /// node or copy shares it; null otherwise (its last holder frees it).
    /// This document is empty afterwards either way.
    void* ReleaseIfSole();

    /// Starts a new document whose root element is `rootName`; returns the root.
    wxXml2Node Create(const wxString& rootName);

    /// Writes the document as UTF-8 with an XML declaration.
    bool Save(const wxString& filename) const;
    /// The document as text; without the XML declaration when `declaration` is false.
    wxString ToString(bool declaration = true) const;

    bool IsOk() const { return m_doc != nullptr; }
    wxXml2Node GetRoot() const;
    /// The error text of the last failed load.
    const wxString& GetLastError() const { return m_error; }

private:
    bool Adopt(void* doc, wxString* error);

    std::shared_ptr<talvix::xml2::DocHolder> m_doc;
    wxString m_error;
};

/// Escapes text for an attribute value or element content. `& < > "` become
/// character entities and characters that XML 1.0 does not allow are dropped
/// (a server closes the stream on them).
wxString wxXml2Escape(const wxString& text);
