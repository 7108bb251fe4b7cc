/*
 * Reads the `url` elements of a reply into the label store, then announces them with one event
 * after the last, so a handler finds every label of the reply already stored.
 */
#include "IQLabelInterfaceProvider.h"

#include <cstdlib>

#include "CorlanEventTypes.h"
#include "CorlanPackets.h"
#include "InterfaceLabelsManager.h"
#include "PluginEvents.h"
#include "PluginReply.h"

wxIMPLEMENT_DYNAMIC_CLASS(IQLabelInterfaceProvider, IQProvider);

long IQLabelInterfaceProvider::DecimalOf(const wxString& text) {
    // utf8_str may return a temporary buffer; the named variable keeps it alive while strtol reads
    // it.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // For example, "12px" gives 12 and "px" gives 0.
    return std::strtol(utf8.data(), nullptr, 10);
}

Packet_Iq* IQLabelInterfaceProvider::ParseIQ(Packet_Iq* packet) {
    if (!packet) return nullptr;
    const IQLabelInterface copy(*packet);
    const wxXml2Node x = plugincommon::ReplyPayload(copy);
    if (!x) return nullptr;
    InterfaceLabelsManager* labels = InterfaceLabelsManager::GetInstance();
    int stored = 0;
    plugincommon::ForEachChild(x, [&](const wxXml2Node& child) {
        if (!plugincommon::IsNamed(child, "url")) return;
        InterfaceLabel label;
        label.SetName(child.GetPropVal("name"));
        label.SetLabel(child.GetPropVal("label"));
        label.SetIndex(DecimalOf(child.GetPropVal("id", "0")));
        label.SetOrder(DecimalOf(child.GetPropVal("order", "0")));
        label.SetUrl(child.GetNodeContent());
        // Leaves only the lambda: an incomplete label is skipped and not counted, and the walk
        // goes on with the next child.
        if (label.GetName().empty() || label.GetLabel().empty() || label.GetUrl().empty()) return;
        labels->PersisteSaveLabel(label);
        ++stored;
    });
    if (stored > 0) plugincommon::SendPluginEvent(JabEVT_JABBER_INTERFACE_LABELS_DEFINE);
    return nullptr;
}
