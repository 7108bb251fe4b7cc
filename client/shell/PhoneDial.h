#pragma once
// Dialling through the phone control centre.
#include <wx/string.h>

namespace talvix::shell {

/// Dials `number` (a phone number or an audio conference room's id) as the
/// phone control centre's dial command does.
void Dial(const wxString& number);

}  // namespace talvix::shell
