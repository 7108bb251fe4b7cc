/*
 * Asks for recipients in a modal picker, then starts one transfer of the same path per chosen
 * user.
 */
#include "SendExtFileCenter.h"

#include "DaxSelectUser.h"
#include "FileTransferManager.h"

#include <wx/intl.h>

wxArrayString SendExtFileCenter::SendExtFile(wxWindow* parent, const wxString& path)
{
    DaxSelectUser picker(parent, 2, true, _("Send File"), wxID_ANY, path, wxDefaultPosition, wxSize(450, 330),
                         wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU);
    if (picker.ShowModal() != wxID_OK)
        return wxArrayString();
    // Files go to people: picked departments and groups are not expanded.
    const wxArrayString users = picker.GetSelectedUsers();
    for (const wxString& jid : users)
        FileTransferManager::GetInstance()->SendFile(jid, path);
    // Names everyone picked; what SendFile did for each is not reflected in the list.
    return users;
}
