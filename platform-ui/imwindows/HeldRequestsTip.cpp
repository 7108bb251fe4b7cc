#include "HeldRequestsTip.h"

#include <wx/intl.h>

HeldRequestsTip::HeldRequestsTip(const wxString& key, std::function<void()> open)
    : qTipFrmBase(_("Requests"), wxEmptyString, 0, key), m_open(std::move(open)) {
    AddAction(_("Open"), [this] { Open(); });
}

void HeldRequestsTip::SetCount(size_t waiting) {
    m_count = waiting;
    SetTipText(wxString::Format(wxPLURAL("%zu more request", "%zu more requests", waiting), waiting));
}

void HeldRequestsTip::Open() {
    // The list refreshes this tip, or closes it once none waits.
    if (m_open) m_open();
}
