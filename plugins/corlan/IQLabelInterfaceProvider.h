#pragma once
// Reads the interface-label replies.
#include "IQProvider.h"

/// Stores each complete `url` child of a reply in InterfaceLabelsManager and,
/// when any was stored, sends JabEVT_JABBER_INTERFACE_LABELS_DEFINE.
class IQLabelInterfaceProvider : public IQProvider {
public:
    Packet_Iq* ParseIQ(Packet_Iq* packet) override;

    /// A decimal attribute as the store keeps it: leading digits count, text
    /// that is not a number is 0, numbers past the range stop at its ends.
    static long DecimalOf(const wxString& text);

private:
    wxDECLARE_DYNAMIC_CLASS(IQLabelInterfaceProvider);
};
