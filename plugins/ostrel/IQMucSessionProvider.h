#pragma once
// The provider of room-history replies and remote room starts.
#include "IQProvider.h"
#include "wxXml2.h"

/// A `meeting` with action "add" becomes talEVT_OSTREL_RYM_REMOTESTART (the
/// room text, queued), "getfile" becomes talEVT_OSTREL_HISTORY_FRAME_SHOW
/// (the reply itself, synchronous), "delete" changes nothing.
class IQMucSessionProvider : public IQProvider {
public:
    IQMucSessionProvider() = default;
    IQMucSessionProvider(const IQMucSessionProvider& other) = default;
    IQMucSessionProvider& operator=(const IQMucSessionProvider& other) = default;

    Packet_Iq* ParseIQ(Packet_Iq* packet) override;
    bool DoWithIQ(Packet_Iq*) override { return true; }

private:
    wxDECLARE_DYNAMIC_CLASS(IQMucSessionProvider);
};

namespace ostrel {

/// The room text of a remote start: `<roominfo domain="ostrel">` with one
/// element per child of `meeting`, same name, its text (no attributes, no
/// nested elements), every value escaped.
wxString RoomText(const wxXml2Node& meeting);

}  // namespace ostrel
