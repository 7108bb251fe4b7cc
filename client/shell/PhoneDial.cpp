#include "PhoneDial.h"

#include <wx/clntdata.h>
#include <wx/event.h>

#include "bmPhoneControlCenter.h"

namespace talvix::shell {

void Dial(const wxString& number) {
    wxCommandEvent dial(wxEVT_NULL, 0);
    wxStringClientData data(number);  // a command event does not own its client object
    dial.SetClientObject(&data);
    bmPhoneControlCenter::GetInstance()->OnCallDial(dial);
}

}  // namespace talvix::shell
