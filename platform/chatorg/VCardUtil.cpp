// Asks for vCards (vcard-temp).
#include "VCardUtil.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include "ChatHelpers.h"
#include "OrgUtil.h"

VCardUtil* VCardUtil::GetInstance() {
    static VCardUtil instance;
    return &instance;
}

bool VCardUtil::SendGetVCard(const wxString& jid, bool force) {
    (void)force;  // the server always answers with the current card
    return !OrgUtil::SendIqGet("vcard-temp", {}, "vCard", GetJidWithoutResource(jid)).empty();
}

wxBitmap VCardUtil::GetUseImage(const wxString& jid, wxString& path, int, bool) {
    path.clear();
    const VCardUtil* self = GetInstance();
    auto it = self->m_images.find(GetJidWithoutResource(jid).Lower());
    if (it == self->m_images.end() || !wxFileName::FileExists(it->second)) return wxBitmap();
    wxLogNull quiet;  // a damaged picture file is no picture
    wxImage image;
    if (!image.LoadFile(it->second) || !image.IsOk()) return wxBitmap();
    path = it->second;
    return wxBitmap(image);
}

void VCardUtil::SetUserImage(const wxString& jid, const wxString& file) {
    m_images[GetJidWithoutResource(jid).Lower()] = file;
}
