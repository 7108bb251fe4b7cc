#pragma once
// Reading a caller's system-notice document.
#include <wx/string.h>

class IQMessageNotice;

namespace ostrel {

/// Fills `notice` from `xml`: a document whose root is `message` (any case)
/// with the attribute domain="ostrel" (any case). Children by name, any case:
/// sender, receiver, body, attachname, type, title, subject and status go to
/// their fields; attachment names a local file and gives its bare name only
/// when the file exists; a later child replaces an earlier one; others are
/// ignored. Entity references add nothing. False for any other document.
bool ReadSystemNotice(const wxString& xml, IQMessageNotice& notice);

}  // namespace ostrel
