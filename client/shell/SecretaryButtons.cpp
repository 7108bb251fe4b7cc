/*
 * Opens the secretary frame and matches three skin buttons to the secretary manager's state. The
 * state is first turned into three flags and then applied in one loop, so a button from an earlier
 * state is hidden by the same pass that shows the new one.
 */
#include "SecretaryButtons.h"

#include <utility>

#include "BitmapPanelRenderer.h"
#include "DaxSecretaryFrm.h"
#include "MySecretaryManager.h"

namespace mainpanel {

void OpenSecretaryFrame() {
    DaxSecretaryFrm* secretary = DaxSecretaryFrm::GetInstance();
    secretary->Centre(wxBOTH);
    secretary->Show();
    secretary->Raise();
}

void ShowSecretaryButtons(BitmapPanelRenderer& renderer) {
    MySecretaryManager* manager = MySecretaryManager::GetInstance();
    const int state = manager->GetState();
    bool on = false, off = false, mark = false;
    switch (state) {
        case 0:
        case 1:
            break;
        case MySecretaryManager::kOn:
            on = true;
            mark = !manager->GetSecIds().empty();
            break;
        case MySecretaryManager::kOff:
            off = true;
            break;
        default:
            // Leaves before the loop, so an unknown state keeps the buttons as they are.
            return;
    }
    const std::pair<int, bool> shown[] = {{1219, on}, {1220, off}, {1254, mark}};
    // A renderer without one of these ids just skips it.
    for (const auto& [id, show] : shown)
        if (SkinButton* button = renderer.GetSkinButton(id)) button->Show(show);
    if (wxWindow* panel = renderer.GetWindow()) panel->Refresh(false);
}

}  // namespace mainpanel
