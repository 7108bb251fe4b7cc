#pragma once
// Timer that starts in-place editing after a slow second click.
#include <wx/timer.h>

#include "wxTreeListDefs.h"

namespace dax {

/// Calls the item area's OnRenameTimer when it fires.
class wxTreeListEditTimer : public wxTimer {
public:
    explicit wxTreeListEditTimer(wxTreeListMainWindow* owner) : m_owner(owner) {}
    void Notify() override;

private:
    wxTreeListMainWindow* m_owner;
};

}  // namespace dax
