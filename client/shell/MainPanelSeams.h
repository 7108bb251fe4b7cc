#pragma once
// Action buttons of the main panel whose windows later work builds: each
// records the request until then (GetRequests).
#include <vector>

#include <wx/string.h>

class BitmapPanelRenderer;

namespace mainpanel::seams {

/// 1119 (lecture list), 1121 (subject chat room); 1219 and 1220 open the
/// secretary frame (centred, shown) instead of recording.
void TabButton2(int id);
/// 1206 (net disk), 1218 (advice mail).
void QuickClick(int id);
/// The fax selection of a user with a fax right.
void NetFaxSelect();
/// The subject chat room (1212, 1213).
void ShowSubjectTalkFrame();
/// The secretary buttons by the secretary manager's state: 0 or 1 hide 1219,
/// 1220 and the mark 1254; 2 shows 1219 (and 1254 when any secretary is
/// listed); 3 shows 1220; any other state changes nothing.
void SecretaryButtons(BitmapPanelRenderer& renderer);

/// What the seams were asked so far ("IconButton 1207", "NetFaxSelect", ...).
const std::vector<wxString>& GetRequests();
void ClearRequests();

}  // namespace mainpanel::seams
