#pragma once
// Ready-made requests of the IM core for the host and its scripts: raw
// stanzas and fresh packet ids. (Broadcasts: DaxJabberJob::SendDefinedBroad.)
#include <wx/string.h>

/// Sends `text` as one stanza, unchanged; 1 when sent, 0 when refused (not
/// signed in, not one well-formed iq, message or presence).
int talStringSend(const wxString& text);

/// A fresh random id for a packet or a file transfer ("ft" and 32 hex digits).
wxString GenRanFileTransId();
