/*
 * Turns the XML text of a system notice into the fields of an IQMessageNotice. The root is checked
 * before anything is written, so a refused document leaves the notice as it was. After that each
 * child is matched by name, and missing or unknown children are no error.
 */
#include "SystemNoticeText.h"

#include <wx/filename.h>

#include "IQMessageNotice.h"
#include "PluginReply.h"
#include "wxXml2.h"

namespace ostrel {

bool ReadSystemNotice(const wxString& xml, IQMessageNotice& notice) {
    wxXml2Document doc;
    if (!doc.LoadFromString(xml)) return false;
    const wxXml2Node root = doc.GetRoot();
    if (!plugincommon::IsNamed(root, "message")) return false;
    if (root.GetPropVal("domain").CmpNoCase("ostrel") != 0) return false;

    // Ties a child's name to the member it fills; a further plain text field needs only a row
    // here.
    struct Field {
        const char* name;
        wxString IQMessageNotice::*member;
    };
    static const Field kFields[] = {
        {"sender", &IQMessageNotice::m_sender},   {"receiver", &IQMessageNotice::m_receiver},
        {"body", &IQMessageNotice::m_body},       {"attachname", &IQMessageNotice::m_attachname},
        {"type", &IQMessageNotice::m_type},       {"title", &IQMessageNotice::m_title},
        {"subject", &IQMessageNotice::m_subject}, {"status", &IQMessageNotice::m_status},
    };
    plugincommon::ForEachChild(root, [&](const wxXml2Node& child) {
        const wxString text = plugincommon::TextContent(child);
        if (plugincommon::IsNamed(child, "attachment")) {
            // Only an existing file sets the attachment, and GetName drops folder and extension:
            // "/tmp/report.pdf" gives "report".
            if (!text.empty() && wxFileName::FileExists(text)) notice.m_attachment = wxFileName(text).GetName();
            return;
        }
        for (const Field& f : kFields)
            if (plugincommon::IsNamed(child, f.name)) notice.*(f.member) = text;
    });
    return true;
}

}  // namespace ostrel
