/*
 * Converts receiver text to name and type pairs, and those back to text or to XML.
 * ParseReceiverList cuts at the commas and leaves each piece to ParseReceiverEntry;
 * BuildReceiverXml parses the same way before it writes.
 */
#include "ReceiverList.h"

#include "wxXml2.h"

ReceiverEntry ParseReceiverEntry(const wxString& entry) {
    const int bracket = entry.Find('[');
    if (bracket == wxNOT_FOUND) return {entry, wxString()};
    wxString type = entry.Mid(bracket + 1);
    if (type.EndsWith("]")) type.RemoveLast();
    return {entry.Left(bracket), type};
}

std::vector<ReceiverEntry> ParseReceiverList(const wxString& list) {
    std::vector<ReceiverEntry> out;
    size_t start = 0;
    // "a,,b[group]," gives "a", an empty name and "b" of type "group"; start then equals the
    // length, so the last comma adds nothing.
    while (start < list.length()) {
        size_t comma = list.find(',', start);
        if (comma == wxString::npos) comma = list.length();
        out.push_back(ParseReceiverEntry(list.substr(start, comma - start)));
        start = comma + 1;
    }
    return out;
}

wxString JoinReceiverList(const std::vector<ReceiverEntry>& entries) {
    wxString out;
    for (const ReceiverEntry& e : entries) {
        if (!out.empty()) out += ",";
        out += e.type.empty() ? e.name : e.name + "[" + e.type + "]";
    }
    return out;
}

wxString BuildReceiverXml(const wxString& list) {
    // Escaped: a name must never add elements of its own to the list.
    wxString xml = "<receiver>";
    for (const ReceiverEntry& e : ParseReceiverList(list))
        xml << "<user username=\"" << wxXml2Escape(e.name) << "\" type=\"" << wxXml2Escape(e.type) << "\"/>";
    return xml + "</receiver>";
}
