#pragma once
// The XML holder from which every stanza derives.
#include <wx/object.h>
#include <wx/string.h>

#include "wxXml2.h"

/// Owns a parsed document, points at its current node and keeps a raw text beside it.
class Dax_Xml2 : public wxObject {
public:
    explicit Dax_Xml2(bool create = true);  // IM core
    Dax_Xml2(const Dax_Xml2& other) = default;
    Dax_Xml2& operator=(const Dax_Xml2& other) = default;
    ~Dax_Xml2() override;  // IM core

    wxString GetStrValue() const { return m_strValue; }
    void SetStrValue(const wxString& value) { m_strValue = value; }

    const wxXml2Document& GetDocument() const { return m_doc; }
    /// The current node; for a received stanza, the stanza's root element.
    wxXml2Node GetNode() const { return m_node; }
    void SetDocument(const wxXml2Document& doc, const wxXml2Node& node) {
        m_doc = doc;
        m_node = node;
    }

protected:
    wxXml2Document m_doc;
    wxXml2Node m_node;
    wxString m_strValue;

private:
    wxDECLARE_DYNAMIC_CLASS(Dax_Xml2);
};
