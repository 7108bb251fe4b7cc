#pragma once
// Gives a skinned push button its pictures from the current skin.
#include <wx/string.h>

class QBitmapButton;

/// Sets the normal, hover and pressed pictures (and the disabled one when
/// `disabled` is not empty) of `button` from the skin's bitmaps of those names,
/// each with its own transparent colour. A missing bitmap leaves that state bare.
void SetSkinButtonImages(QBitmapButton* button, const wxString& normal, const wxString& hover,
                         const wxString& pressed, const wxString& disabled = wxString());

/// The common "PublicBtn" family (normal, hover, pressed).
void SetPublicButtonImages(QBitmapButton* button);
