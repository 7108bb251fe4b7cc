#include "DaxMenuProvider.h"

#include <memory>

#include <wx/intl.h>
#include <wx/menu.h>

namespace {
std::unique_ptr<DaxMenuProvider> s_provider;
}

DaxMenuProvider* DaxMenuProvider::GetInstance() {
    if (!s_provider) s_provider.reset(new DaxMenuProvider);
    return s_provider.get();
}

void DaxMenuProvider::HandleStayMenu(wxMenu* menu) {
    if (!menu) return;
    menu->AppendCheckItem(ID_STAY_ALWAYS, _("Always on top"));
    menu->AppendCheckItem(ID_STAY_AUTOHIDE, _("Hide at the screen edge"));
}

bool DaxMenuProvider::DealWithMenu(wxCommandEvent&) {
    // The status menu's choices belong to the status menu's own work; until
    // then a command is only counted.
    ++m_dealt;
    return false;
}
