/*
 * Builds the payload by appending to one string, with the start tag of the outer element left
 * unfinished so that attributes can still be added. Whatever adds content first goes through
 * CloseStartTag, which writes the pending ">" once. Only values are escaped: element and attribute
 * names go in as given, and the caller must pair each Open with its Close.
 */
#include "PluginPayload.h"

#include "wxXml2.h"

namespace plugincommon {

PayloadWriter::PayloadWriter(const wxString& xmlns, const wxString& action) {
    m_xml << "<x xmlns=\"" << wxXml2Escape(xmlns) << "\"";
    if (!action.empty()) m_xml << " action=\"" << wxXml2Escape(action) << "\"";
}

PayloadWriter& PayloadWriter::Attribute(const wxString& name, const wxString& value) {
    wxASSERT_MSG(m_startOpen, "attributes come before the first child");
    // An attribute added after the start tag is closed would land in the element's text, so it is
    // dropped.
    if (m_startOpen) m_xml << " " << name << "=\"" << wxXml2Escape(value) << "\"";
    return *this;
}

void PayloadWriter::CloseStartTag() {
    if (!m_startOpen) return;
    m_xml << ">";
    m_startOpen = false;
}

PayloadWriter& PayloadWriter::Child(const wxString& name, const wxString& value) {
    CloseStartTag();
    m_xml << "<" << name << ">" << wxXml2Escape(value) << "</" << name << ">";
    return *this;
}

PayloadWriter& PayloadWriter::OptionalChild(const wxString& name, const wxString& value) {
    return value.empty() ? *this : Child(name, value);
}

PayloadWriter& PayloadWriter::List(const wxString& wrapper, const wxString& item, const wxArrayString& values) {
    if (values.empty()) return *this;
    CloseStartTag();
    if (!wrapper.empty()) m_xml << "<" << wrapper << ">";
    for (const wxString& v : values) Child(item, v);
    if (!wrapper.empty()) m_xml << "</" << wrapper << ">";
    return *this;
}

PayloadWriter& PayloadWriter::Open(const wxString& name, const wxString& action) {
    CloseStartTag();
    m_xml << "<" << name;
    if (!action.empty()) m_xml << " action=\"" << wxXml2Escape(action) << "\"";
    m_xml << ">";
    return *this;
}

PayloadWriter& PayloadWriter::Close(const wxString& name) {
    CloseStartTag();
    m_xml << "</" << name << ">";
    return *this;
}

// Closing the start tag first lets a payload without children come out as `<x xmlns="ns"></x>`.
wxString PayloadWriter::Finish() {
    CloseStartTag();
    return m_xml + "</x>";
}

}  // namespace plugincommon
