/*
 * Fetches a button's state pictures by name from the one shared skin resource object and hands
 * each over with its transparent colour.
 */
#include "SkinButtonImages.h"

#include "DaxSkinResource.h"
#include "QBitmapButton.h"

void SetSkinButtonImages(QBitmapButton* button, const wxString& normal, const wxString& hover,
                         const wxString& pressed, const wxString& disabled) {
    DaxSkinResource* skin = DaxSkinResource::GetInstance();
    button->SetBitmapLabel(skin->GetBitmap(normal), skin->GetBitmapTransColour(normal));
    button->SetBitmapHover(skin->GetBitmap(hover), skin->GetBitmapTransColour(hover));
    button->SetBitmapSelected(skin->GetBitmap(pressed), skin->GetBitmapTransColour(pressed));
    // An empty name skips the call, so whatever disabled picture the button already has stays in
    // place.
    if (!disabled.empty()) button->SetBitmapDisabled(skin->GetBitmap(disabled), skin->GetBitmapTransColour(disabled));
}

void SetPublicButtonImages(QBitmapButton* button) {
    SetSkinButtonImages(button, "PublicBtn", "PublicBtnOver", "PublicBtnSel");
}
