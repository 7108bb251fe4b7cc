#pragma once
// Action buttons of the main panel whose windows later work builds: each
// records the request until then (GetRequests).
#include <vector>

#include <wx/string.h>

class BitmapPanelRenderer;

namespace mainpanel::seams {

/// 1119 (lecture list), 1121 (subject chat room), 1219 and 1220 (secretary frame).
void TabButton2(int id);
/// 1202 (screen capture), 1206 (net disk), 1218 (advice mail).
void QuickClick(int id);
/// The fax selection of a user with a fax right.
void NetFaxSelect();
/// The subject chat room (1212, 1213).
void ShowSubjectTalkFrame();
/// The secretary buttons by the secretary manager's state.
void SecretaryButtons(BitmapPanelRenderer& renderer);

/// What the seams were asked so far ("IconButton 1207", "NetFaxSelect", ...).
const std::vector<wxString>& GetRequests();
void ClearRequests();

}  // namespace mainpanel::seams
