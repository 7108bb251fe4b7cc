#pragma once
// Opening the window of a waiting session by its flash kind.
#include <wx/string.h>

namespace talvix::shell {

/// Opens the window a waiting session of `kind` stands for: the chat room
/// (kinds 0, 2, 3, 4, 8), the received broadcast (1), the received SMS (5),
/// the system message (7), the offline messages (9) or the net-fax result
/// (10). Kinds whose window does not exist, and any other kind, open nothing.
void OpenSessionWindow(const wxString& id, int kind);

}  // namespace talvix::shell
