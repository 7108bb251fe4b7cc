#pragma once
// The font families this computer has, as the font matcher names them.
#include <wx/string.h>

namespace glyphpad {

/// Whether `family` names a font family installed here (any of a font's
/// family names, or one of the matcher's generic names such as "Sans",
/// compared without case, as the matcher compares them). A
/// name the system lacks costs the matcher a search of every font for each
/// run that asks for it, and shows a fallback all the same. The list is read
/// once, at the first call.
bool IsInstalledFontFamily(const wxString& family);

}  // namespace glyphpad
