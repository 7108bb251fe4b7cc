/*
 * Turns the file names and font strings of a skin description into wx bitmaps and fonts. Bad input
 * yields a null bitmap or the stock font's values, not an error.
 */
#include "SkinPicture.h"

#include <wx/arrstr.h>
#include <wx/filefn.h>
#include <wx/gdicmn.h>
#include <wx/log.h>

namespace talvix::paint {

wxBitmap LoadSkinPicture(const wxString& path, const wxColour& trans) {
    // Silences wx's own log messages until return, so a failed load shows only as the null bitmap.
    wxLogNull noLog;
    wxBitmap bitmap;
    if (path.empty() || !wxFileExists(path) || !bitmap.LoadFile(path, wxBITMAP_TYPE_BMP) || !bitmap.IsOk())
        return wxNullBitmap;
    if (trans.IsOk()) bitmap.SetMask(new wxMask(bitmap, trans));  // the bitmap owns its mask
    return bitmap;
}

wxFont MakeSkinFont(const wxString& text) {
    wxFont font = *wxNORMAL_FONT;
    // The '\0' escape character turns escaping off. "Sans,9,2" asks for that face at 9 points in
    // bold, while ",12" keeps the stock face and sets 12 points.
    const wxArrayString pieces = wxSplit(text, ',', '\0');
    if (pieces.size() > 0 && !pieces[0].empty()) {
        // Tried on a copy, so a face that cannot be set leaves the stock font untouched.
        wxFont named = font;
        if (named.SetFaceName(pieces[0]) && named.IsOk()) font = named;
    }
    long size = 0;
    if (pieces.size() > 1 && pieces[1].ToLong(&size) && size > 0 && size < 200) font.SetPointSize(size);
    long weight = 0;
    if (pieces.size() > 2 && pieces[2].ToLong(&weight)) {
        if (weight == 2) font.SetWeight(wxFONTWEIGHT_BOLD);
        else if (weight == 1) font.SetWeight(wxFONTWEIGHT_LIGHT);
    }
    return font;
}

}  // namespace talvix::paint
