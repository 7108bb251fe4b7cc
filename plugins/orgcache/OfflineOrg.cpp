#include "OfflineOrg.h"

#include "wxXml2.h"

const char* const kOfflineOrgNamespace = "jabber:iq:downloadallusers";

OfflineOrg::~OfflineOrg() = default;

wxString OfflineOrg::GetChildElementXML() const {
    // The attribute is written even when empty; servers read it with the space before "=".
    return wxString("<x xmlns=\"") + kOfflineOrgNamespace + "\" downloadtime =\"" + wxXml2Escape(m_downloadTime) +
           "\"></x>";
}
