/*
 * Passes each timer tick to the item area, if set.
 */
#include "wxTreeListEditTimer.h"

#include "wxTreeListMainWindow.h"

namespace dax {

void wxTreeListEditTimer::Notify() {
    if (m_owner) m_owner->OnRenameTimer();
}

}  // namespace dax
