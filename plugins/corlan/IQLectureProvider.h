#pragma once
// Reads the lecture replies and pushes.
#include "IQProvider.h"

class DaxUserSimpleInfo;
class wxXml2Node;

/// Updates LectureManager's store from each lecture reply and turns it into
/// one of the twelve lecture events, chosen by the reply's action and the
/// signed-in user's role in it (`figure`). Keeps nothing between replies.
class IQLectureProvider : public IQProvider {
public:
    Packet_Iq* ParseIQ(Packet_Iq* packet) override;
    /// The reply is consumed here.
    bool DoWithIQ(Packet_Iq* packet) override { return true; }

protected:
    /// Reads a `user` record's attributes (name, jid without resource, nick, sex) into `info`.
    void AddItemUser(DaxUserSimpleInfo& info, wxXml2Node& node);

private:
    wxDECLARE_DYNAMIC_CLASS(IQLectureProvider);
};
