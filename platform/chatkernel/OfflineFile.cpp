/*
 * Builds the offered-file request as IQ text and sends it over the session.
 */
#include "OfflineFile.h"

#include <atomic>

#include "DaxJabberJob.h"
#include "wxXml2.h"

const char* const OfflineFile::kNamespace = "urn:talvix:offlinefile";

// Empty `from`, `to` and `version` leave their attributes out, whereas sid, marker and name are
// written even when empty.
wxString OfflineFile::ToXml(const wxString& id) const {
    wxString xml = "<iq type=\"set\" id=\"" + wxXml2Escape(id) + "\"";
    if (!from.empty()) xml += " from=\"" + wxXml2Escape(from) + "\"";
    if (!to.empty()) xml += " to=\"" + wxXml2Escape(to) + "\"";
    xml += "><offlinefile xmlns=\"" + wxString(kNamespace) + "\" sid=\"" + wxXml2Escape(streamId) + "\" marker=\"" +
           wxString::Format("%d", marker) + "\" name=\"" + wxXml2Escape(fileName) + "\"";
    if (!version.empty()) xml += " version=\"" + wxXml2Escape(version) + "\"";
    return xml + "/></iq>";
}

bool OfflineFile::Send() const {
    // Shared by all requests of the process, so sending the same object twice gives two ids, such
    // as "offlinefile1" and "offlinefile2".
    static std::atomic<unsigned> counter{0};
    return DaxJabberJob::GetInstance()->StringSend(ToXml(wxString::Format("offlinefile%u", ++counter)));
}
