#pragma once
// A room's lines as they come again: the history asked for on a (re)join,
// and the key a line is recognised by when the room replays it.
#include <cstdint>

#include <wx/string.h>

class wxXml2Node;

namespace chatkernel {

/// Most lines and characters a room is asked to replay on a join: a room's
/// history is a burst like any other, and as bounded.
constexpr int kMaxRoomReplayLines = 5000;
constexpr long kMaxRoomReplayChars = 16L * 1024 * 1024;
/// How far before the last stored line the replay starts: the server's clock
/// and ours differ, and the stored time has whole seconds. What comes twice
/// is recognised by its key.
constexpr int kRoomReplayMarginSeconds = 120;

/// The `<history/>` of a join presence (XEP-0045) asking the room for what
/// it kept since the last stored line, `lastLineTime` the local time stored
/// with it ("YYYY-MM-DD HH:MM:SS"); empty when there is no such time (the
/// room's default replay for a first join).
wxString RoomHistoryRequest(const wxString& lastLineTime);

/// The key of a room line (`message` a `type=groupchat` message), the same
/// whenever the room hands the line over: the room's own stanza id
/// (XEP-0359, `by` the room: the server strips one a sender claims in the
/// room's name), else the speaker's full address, the sender's id and the
/// body. 0 when the line has neither id: it cannot be told from a new one.
uint64_t RoomLineKey(const wxXml2Node& message);

}  // namespace chatkernel
