#pragma once
// Addresses compared as a web engine loads them, not as they are spelled.
#include <wx/string.h>

/// The form of an http or https address in which two spellings the engine
/// loads as one document are equal: tabs and line breaks dropped, scheme and
/// host in lower case, the scheme's own port named, "\" read as "/", dot
/// segments resolved, every percent-escape decoded and what needs one
/// escaped again, and no fragment. Other addresses come back as they are.
/// It may join spellings the engine keeps apart (an escaped "/"), never
/// part ones the engine joins.
wxString ComparableWebAddress(const wxString& address);

/// The fragment of an address (after the first "#"), empty when it has none.
wxString WebAddressFragment(const wxString& address);
/// Whether two addresses have fragments the engine writes alike (escapes
/// and tabs aside); no fragment and an empty one are alike.
bool SameWebAddressFragment(const wxString& a, const wxString& b);
