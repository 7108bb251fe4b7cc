#pragma once
// Action buttons of the main panel whose windows later work builds: each
// records the request until then (GetRequests).
#include <vector>

#include <wx/string.h>

class BitmapPanelRenderer;

namespace mainpanel::seams {

/// 1219 and 1220 open the secretary frame (centred, shown); other ids are recorded.
void TabButton2(int id);
/// The secretary buttons by the secretary manager's state: 0 or 1 hide 1219,
/// 1220 and the mark 1254; 2 shows 1219 (and 1254 when any secretary is
/// listed); 3 shows 1220; any other state changes nothing.
void SecretaryButtons(BitmapPanelRenderer& renderer);

/// What the seams were asked so far ("TabButton2 1114", ...).
const std::vector<wxString>& GetRequests();
void ClearRequests();

}  // namespace mainpanel::seams
