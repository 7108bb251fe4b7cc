#pragma once
// A room's lines as they come again: what is asked for on a (re)join, and
// the key a line is recognised by when the room hands it over again.
#include <cstdint>

#include <wx/datetime.h>
#include <wx/string.h>

class wxXml2Node;

namespace chatkernel {

/// Most lines and characters a room is asked to replay on a join: a room's
/// history is a burst like any other, and as bounded.
constexpr int kMaxRoomReplayLines = 5000;
constexpr long kMaxRoomReplayChars = 16L * 1024 * 1024;
/// How far before the last stored line's time (on the server's clock) a
/// replay starts: that time has whole seconds, and the server's clock was
/// learnt across a round trip. What comes twice is known by proof where the
/// room gives one.
constexpr int kRoomReplayMarginSeconds = 120;
/// Lines asked of a room's archive per page: a server answers with fewer
/// when it pages smaller (prosody: 50), and the pages go on until it says
/// the archive is done.
constexpr int kRoomArchivePageLines = 250;

/// The `<history/>` of a join presence (XEP-0045). `serverSince`: the time
/// on the server's clock (ISO UTC) of the last stored line, empty when
/// unknown; `anyStored`: the room has stored lines. Asks for what the room
/// kept since that time less the margin; for all it keeps (bounded) when
/// lines are stored but no such time is known; the room's default (empty)
/// for a first join.
wxString RoomHistoryRequest(const wxString& serverSince, bool anyStored);
/// The `<history/>` that asks for nothing: the room's archive replays instead.
wxString NoRoomHistory();

/// An iq (`iqId`) asking the archive of `room` (XEP-0313) for its lines
/// after the archive id `afterId`, else from the server time `start` less
/// the margin, else its newest page; the results carry `queryId`.
wxString RoomArchiveQuery(const wxString& iqId, const wxString& queryId, const wxString& room,
                          const wxString& afterId, const wxString& start);
/// An iq asking the archive of `room` for the page of lines before the
/// archive id `beforeId` (empty: its newest page); the results carry `queryId`.
wxString RoomArchivePageBefore(const wxString& iqId, const wxString& queryId, const wxString& room,
                               const wxString& beforeId);
/// A query of ours to `room`'s archive is under way (its results are taken).
/// It reaches back far enough once a result has the archive id `stopAtId`
/// or a time (ISO UTC, the server's clock) before `stopBefore`.
void NoteRoomArchiveQuery(const wxString& queryId, const wxString& room, const wxString& stopAtId = wxString(),
                          const wxString& stopBefore = wxString());
/// A result of the query `queryId` came: the archive's id and time of its line.
void NoteRoomArchiveResult(const wxString& queryId, const wxString& archiveId, const wxString& stamp);
/// Whether a result of the query reached what NoteRoomArchiveQuery named.
bool RoomArchiveQueryReached(const wxString& queryId);
void ForgetRoomArchiveQuery(const wxString& queryId);
/// The room a query of ours went to; empty when none such is under way.
wxString RoomOfArchiveQuery(const wxString& queryId);

/// The key of a room line (`message` a `type=groupchat` message), the same
/// whenever the room hands the line over, 0 when nothing proves it one seen
/// before. Where the room archives (`roomStampsIds`: its server then strips
/// ids senders forge) its own stanza id (XEP-0359, `by` the room); else the
/// speaker's full address, the sender's id and whole content with the
/// room's own delay stamp (a replay of the room's history).
uint64_t RoomLineKey(const wxXml2Node& message, bool roomStampsIds);

/// The room's own stanza id of a line (`by` the room), empty when none.
wxString RoomStanzaId(const wxXml2Node& message);
/// The time the room itself stamped on a line (a `<delay>` from the room),
/// as ISO UTC text; empty when none.
wxString RoomStamp(const wxXml2Node& message);

/// ISO UTC text ("2026-01-02T03:04:05Z") of a time.
wxString IsoUtc(const wxDateTime& when);

}  // namespace chatkernel
