#pragma once
// Writing a request packet's payload element.
#include <wx/arrstr.h>
#include <wx/string.h>

namespace plugincommon {

/// Builds the payload of a request: `<x xmlns="ns" action="word">`, the
/// children in the order they are added, then `</x>`, with no white space
/// between elements. Every value is escaped as XML character data, so a
/// field holding "<" or "&" keeps the stanza well-formed.
class PayloadWriter {
public:
    /// Opens `x` in `xmlns`; `action` (when not empty) becomes its attribute.
    explicit PayloadWriter(const wxString& xmlns, const wxString& action = wxEmptyString);

    /// An attribute of `x`; only before the first child.
    PayloadWriter& Attribute(const wxString& name, const wxString& value);
    /// `<name>value</name>`, written even when the value is empty.
    PayloadWriter& Child(const wxString& name, const wxString& value);
    /// As Child, but left out entirely when the value is empty.
    PayloadWriter& OptionalChild(const wxString& name, const wxString& value);
    /// One `<item>` per value, inside `<wrapper>` unless the wrapper is empty;
    /// nothing at all when the list is empty.
    PayloadWriter& List(const wxString& wrapper, const wxString& item, const wxArrayString& values);

    /// Opens a nested element `<name>` (with `action` as its attribute when
    /// not empty); the children that follow go inside it until Close.
    PayloadWriter& Open(const wxString& name, const wxString& action = wxEmptyString);
    PayloadWriter& Close(const wxString& name);

    /// The finished text, with the end tag of `x`.
    wxString Finish();

private:
    void CloseStartTag();

    wxString m_xml;
    bool m_startOpen = true;
};

}  // namespace plugincommon
