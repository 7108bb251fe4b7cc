/*
 * Writes the requests for a room's past lines, keeps track of the archive queries under way and
 * derives a key by which a line that arrives twice can be recognised. A query is registered with
 * NoteRoomArchiveQuery, since results for an unknown id are ignored. NoteRoomArchiveResult then
 * holds each result against the stop marks, RoomArchiveQueryReached tells whether one was met, and
 * ForgetRoomArchiveQuery ends the tracking. The table of queries is shared and has no lock, so
 * these calls belong on one thread.
 */
#include "RoomLines.h"

#include <map>
#include <string>

#include <wx/datetime.h>

#include "Fnv1a.h"
#include "ChatHelpers.h"
#include "IncomingMessage.h"
#include "MessageChildren.h"
#include "XmppNamespaces.h"
#include "wxXml2.h"

namespace chatkernel {

namespace {

/// Archive queries under way at once: one per open room.
constexpr size_t kMaxArchiveQueries = 256;

// The length is passed along, so a zero character inside the text does not cut it short.
std::string RoomLineUtf8(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

// One query: its room in lower case and two marks at which paging back may stop. An empty mark
// never matches, and once set, reached stays set.
struct ArchiveQuery {
    wxString room;
    wxString stopAtId, stopBefore;
    bool reached = false;
};

std::map<wxString, ArchiveQuery>& ArchiveQueries() {
    static std::map<wxString, ArchiveQuery> queries;  // by query id
    return queries;
}

// Puts `inside` in as it stands, so the caller must escape any value in it.
wxString RsmSet(const wxString& inside) {
    return wxString::Format("<set xmlns=\"http://jabber.org/protocol/rsm\"><max>%d</max>", kRoomArchivePageLines) +
           inside + "</set>";
}

// Left open on purpose: the users of this form may add fields and must close it with "</x>".
const char* const kMamForm = "<x xmlns=\"jabber:x:data\" type=\"submit\"><field var=\"FORM_TYPE\" type=\"hidden\">"
                             "<value>urn:xmpp:mam:2</value></field>";

wxString RoomOf(const wxXml2Node& message) { return GetJidWithoutResource(message.GetPropVal("from")); }

}  // namespace

// One fixed form in UTC with whole seconds, so that text order is time order.
// NoteRoomArchiveResult and RoomLineKey depend on it.
wxString IsoUtc(const wxDateTime& when) { return when.Format("%Y-%m-%dT%H:%M:%SZ", wxDateTime::UTC); }

// Without stored lines there is no history element, which leaves the amount to the server. An
// unreadable time still gives the two limits. A valid one is moved back by the margin: were that
// 60 seconds, 12:00:00 would be asked for as 11:59:00, so lines already stored can come again.
wxString RoomHistoryRequest(const wxString& serverSince, bool anyStored) {
    if (!anyStored) return wxString();
    const wxDateTime since = ParseDelayStamp(serverSince);
    if (!since.IsValid())
        return wxString::Format("<history maxstanzas=\"%d\" maxchars=\"%ld\"/>", kMaxRoomReplayLines,
                                kMaxRoomReplayChars);
    return wxString::Format("<history since=\"%s\" maxstanzas=\"%d\" maxchars=\"%ld\"/>",
                            IsoUtc(since - wxTimeSpan::Seconds(kRoomReplayMarginSeconds)), kMaxRoomReplayLines,
                            kMaxRoomReplayChars);
}

wxString NoRoomHistory() { return "<history maxstanzas=\"0\"/>"; }

// Picks one starting point: the archive id if there is one, else the start time less the margin,
// else the newest page. A time is a field of the form while an id is part of the paging set, so
// the two are built side by side and closed only at the end.
wxString RoomArchiveQuery(const wxString& iqId, const wxString& queryId, const wxString& room,
                          const wxString& afterId, const wxString& start) {
    wxString form = kMamForm;
    wxString set = wxString::Format("<set xmlns=\"http://jabber.org/protocol/rsm\"><max>%d</max>", kRoomArchivePageLines);
    const wxDateTime since = ParseDelayStamp(start);
    if (!afterId.empty())
        set += "<after>" + wxXml2Escape(afterId) + "</after>";
    else if (since.IsValid())
        form += "<field var=\"start\"><value>" + IsoUtc(since - wxTimeSpan::Seconds(kRoomReplayMarginSeconds)) +
                "</value></field>";
    else
        set += "<before/>";  // nothing stored: the newest page, as a join's history would be
    return "<iq type=\"set\" id=\"" + wxXml2Escape(iqId) + "\" to=\"" + wxXml2Escape(room) +
           "\"><query xmlns=\"urn:xmpp:mam:2\" queryid=\"" + wxXml2Escape(queryId) + "\">" + form + "</x>" + set +
           "</set></query></iq>";
}

// Pages backwards: the lines just before `beforeId`, or the newest page when it is empty.
wxString RoomArchivePageBefore(const wxString& iqId, const wxString& queryId, const wxString& room,
                               const wxString& beforeId) {
    return "<iq type=\"set\" id=\"" + wxXml2Escape(iqId) + "\" to=\"" + wxXml2Escape(room) +
           "\"><query xmlns=\"urn:xmpp:mam:2\" queryid=\"" + wxXml2Escape(queryId) + "\">" + kMamForm + "</x>" +
           RsmSet(beforeId.empty() ? wxString("<before/>") : "<before>" + wxXml2Escape(beforeId) + "</before>") +
           "</query></iq>";
}

void NoteRoomArchiveQuery(const wxString& queryId, const wxString& room, const wxString& stopAtId,
                          const wxString& stopBefore) {
    auto& queries = ArchiveQueries();
    // At the limit the entry whose id sorts first makes room. From then on its results are ignored
    // and its room is reported as empty.
    if (queries.size() >= kMaxArchiveQueries) queries.erase(queries.begin());
    queries[queryId] = ArchiveQuery{room.Lower(), stopAtId, stopBefore, false};
}

void NoteRoomArchiveResult(const wxString& queryId, const wxString& archiveId, const wxString& stamp) {
    const auto it = ArchiveQueries().find(queryId);
    if (it == ArchiveQueries().end()) return;
    ArchiveQuery& query = it->second;
    // Either mark is enough. With a stop time of 10:00:00Z, a result stamped 09:59:59Z on the same
    // day reaches it and one stamped 10:00:00Z does not.
    if (!query.stopAtId.empty() && archiveId == query.stopAtId) query.reached = true;
    // ISO UTC times of one form compare as text.
    if (!query.stopBefore.empty() && !stamp.empty() && stamp < query.stopBefore) query.reached = true;
}

// False for an unknown id too, so it does not tell a forgotten query from one still short of its
// marks.
bool RoomArchiveQueryReached(const wxString& queryId) {
    const auto it = ArchiveQueries().find(queryId);
    return it != ArchiveQueries().end() && it->second.reached;
}

void ForgetRoomArchiveQuery(const wxString& queryId) { ArchiveQueries().erase(queryId); }

wxString RoomOfArchiveQuery(const wxString& queryId) {
    const auto it = ArchiveQueries().find(queryId);
    return it == ArchiveQueries().end() ? wxString() : it->second.room;
}

namespace {

// Takes only the id given by the room itself; a message can carry ids from other archives, which
// mean nothing in this one.
wxString StanzaIdBy(const MessageChildren& children, const wxString& room) {
    for (const wxXml2Node& c : children.stanzaIds)
        if (c.GetPropVal("by").CmpNoCase(room) == 0) return c.GetPropVal("id");
    return wxString();
}

// Only the room's own delay counts, and the first one found decides: if its time cannot be read,
// the result is empty. Rewriting it with IsoUtc gives equal text for equal times that were written
// with different offsets.
wxString StampBy(const MessageChildren& children, const wxString& room) {
    for (const wxXml2Node& c : children.delays)
        if (c.GetPropVal("from").CmpNoCase(room) == 0) {
            const wxDateTime when = ParseDelayStamp(c.GetPropVal("stamp"));
            return when.IsValid() ? IsoUtc(when) : wxString();
        }
    return wxString();
}

}  // namespace

wxString RoomStanzaId(const wxXml2Node& message) {
    const wxString room = RoomOf(message);
    return room.empty() ? wxString() : StanzaIdBy(MessageChildren(message), room);
}

wxString RoomStamp(const wxXml2Node& message) {
    const wxString room = RoomOf(message);
    return room.empty() ? wxString() : StampBy(MessageChildren(message), room);
}

// Returns 0 when the line cannot be identified, so callers must not treat two zeros as the same
// line. The room's stanza id is preferred where the room is known to stamp them; otherwise sender,
// message id, room's stamp and content together make the key.
uint64_t RoomLineKey(const wxXml2Node& message, bool roomStampsIds) {
    const wxString from = message.GetPropVal("from");
    const wxString room = GetJidWithoutResource(from);
    if (room.empty()) return 0;
    const MessageChildren children(message);
    if (roomStampsIds)
        if (const wxString id = StanzaIdBy(children, room); !id.empty())
            return Fnv1a64("room-stanza-id\n" + RoomLineUtf8(room.Lower()) + '\n' + RoomLineUtf8(id));
    const wxString id = message.GetPropVal("id");
    const wxString stamp = StampBy(children, room);
    // A line the room has not stamped with a delay gets no key this way.
    if (id.empty() || stamp.empty()) return 0;
    std::string content;
    // Delay and stanza-id elements are left out, because they are added in transit and can differ
    // between two copies of one line.
    for (wxXml2Node c = message.GetFirstChildElement(); c; c = c.GetNextElement()) {
        if (c.Is("delay", xmppns::kDelay) || c.Is("stanza-id", xmppns::kStanzaId)) continue;
        content += RoomLineUtf8(c.ToString()) + '\n';
    }
    // The line breaks keep neighbouring fields apart, so "ab" and "c" do not hash like "a" and
    // "bc"; the leading word separates these keys from those made of stanza ids. Changing the
    // order or form of any part changes every key.
    return Fnv1a64("room-line\n" + RoomLineUtf8(from) + '\n' + RoomLineUtf8(id) + '\n' + RoomLineUtf8(stamp) + '\n' +
                   content);
}

}  // namespace chatkernel
