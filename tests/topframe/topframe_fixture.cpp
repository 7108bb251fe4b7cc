/*
 * Records the title, and for message boxes the text, before the check picks the dialog's return
 * code.
 */
#include "topframe_fixture.h"

#include <wx/msgdlg.h>

namespace talvix::test {

int ModalAnswer::Enter(wxDialog* dialog) {
    titles.push_back(dialog->GetTitle());
    if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) messages.push_back(box->GetMessage());
    return m_check ? m_check(dialog) : wxID_OK;
}

}  // namespace talvix::test
