/*
 * Builds the fax page's address for one receiver and shows it in a browser frame.
 */
#include "DaxFaxFrm.h"

#include <wx/intl.h>

#include "ChatHelpers.h"
#include "MyWebManager.h"

DaxFaxFrm::DaxFaxFrm(const wxString& address) : HtmlFrame(nullptr, address), m_address(address) {
    SetTitle(_("Send Fax"));
    SetSize(640, 480);
}

DaxFaxFrm* DaxFaxFrm::SendFaxFrm(const wxString& receiver) {
    // The server's links are http(s) only (MyWebManager refuses the rest).
    wxString address = MyWebManager::GetInstance()->GetURL("fax");
    if (address.empty()) return nullptr;
    // A page that already has a query, such as fax?lang=en, gets "&to="; a plain one gets "?to=".
    if (!receiver.empty()) address += (address.Contains("?") ? "&to=" : "?to=") + UrlEncode(receiver);
    auto* frame = new DaxFaxFrm(address);
    frame->Centre(wxBOTH);
    frame->Show();
    return frame;
}
