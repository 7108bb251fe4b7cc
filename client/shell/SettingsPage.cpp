/*
 * Gets the settings window, centres it only when asked, raises it, and then turns it to the
 * requested page.
 */
#include "SettingsPage.h"

#include "DAXSetFrm.h"

namespace talvix::shell {

void ShowSettingsPage(int page, SettingsPlacement placement) {
    DAXSetFrm* settings = DAXSetFrm::GetFrame(wxEmptyString, true);
    if (!settings) return;
    if (placement == SettingsPlacement::Centred) settings->Centre(wxBOTH);
    settings->ShowTop();
    settings->ShowPanel(page);
}

}  // namespace talvix::shell
