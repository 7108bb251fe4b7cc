#pragma once
// Receiver lists as the host and other programs write them: entries
// "name[type]" separated by ",", the type "user", "group" or "depart"
// (missing: a user), and the receiver XML the chat windows read.
#include <vector>

#include <wx/string.h>

struct ReceiverEntry {
    wxString name;
    wxString type;  ///< as written; empty for none
};

/// The entries in list order. Two commas in a row give an entry with an
/// empty name; an empty text after the last comma gives none.
std::vector<ReceiverEntry> ParseReceiverList(const wxString& list);
/// One entry: the name up to the first "[", the type after it without one trailing "]".
ReceiverEntry ParseReceiverEntry(const wxString& entry);
/// The entries back as a list ("name" or "name[type]").
wxString JoinReceiverList(const std::vector<ReceiverEntry>& entries);
/// `<receiver><user username="..." type="..."/>...</receiver>`, values escaped.
wxString BuildReceiverXml(const wxString& list);
