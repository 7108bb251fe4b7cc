#include "IQFileShareProvider.h"

#include "FileTransferManager.h"
#include "Packet_Iq.h"
#include "wxXml2.h"

wxIMPLEMENT_DYNAMIC_CLASS(IQFileShareProvider, IQProvider);

namespace {
wxXml2Node Child(const wxXml2Node& parent, const wxString& name) {
    for (wxXml2Node c = parent.GetFirstChildElement(); c; c = c.GetNextElement())
        if (c.GetName() == name) return c;
    return wxXml2Node();
}
}  // namespace

Packet_Iq* IQFileShareProvider::ParseIQ(Packet_Iq* packet) {
    if (!packet) return nullptr;
    wxString putUrl, getUrl;
    std::vector<std::pair<wxString, wxString>> headers;
    if (packet->GetRootType().CmpNoCase("result") == 0) {
        const wxXml2Node slot = Child(packet->GetNode(), "slot");
        const wxXml2Node put = slot ? Child(slot, "put") : wxXml2Node();
        const wxXml2Node get = slot ? Child(slot, "get") : wxXml2Node();
        if (put && get) {
            putUrl = put.GetPropVal("url");
            getUrl = get.GetPropVal("url");
            for (wxXml2Node h = put.GetFirstChildElement(); h; h = h.GetNextElement())
                if (h.GetName() == "header") headers.emplace_back(h.GetPropVal("name"), h.GetNodeContent());
        }
    }
    // An error or an answer without a slot refuses the upload.
    FileTransferManager::GetInstance()->OnSlot(packet->GetRootId(), putUrl, headers, getUrl);
    return nullptr;
}

bool IQFileShareProvider::DoWithIQ(Packet_Iq*) { return true; }
