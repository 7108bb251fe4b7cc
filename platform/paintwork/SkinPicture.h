#pragma once
// Pictures and fonts of the skin descriptions.
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

namespace talvix::paint {

/// A BMP file, masked by `trans` when that colour is valid; null when unreadable.
wxBitmap LoadSkinPicture(const wxString& path, const wxColour& trans);

/// "face,size,weight" (weight 1 light, 2 bold); missing pieces keep the stock font's.
wxFont MakeSkinFont(const wxString& text);

}  // namespace talvix::paint
