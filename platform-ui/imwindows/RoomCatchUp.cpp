/*
 * Enters chat rooms and fetches the lines missed while away, one State per room under its
 * lower-case address. Join asks what the room offers; the answer or a timeout leads to Enter,
 * which sends the presence and, where the archive is to be used, asks for pages. TakePage walks
 * the pages forward from the stored mark, FallBack tries other ways, and Finish ends the walk. The
 * mark may only move past lines that were stored, so LineStored flags a gap when one was not, and
 * Restart then asks again from the stored mark. Listen has to run before answers can arrive.
 */
#include "RoomCatchUp.h"

#include <wx/intl.h>

#include "ChatHelpers.h"
#include "CoreLog.h"
#include "DaxJabberEventCenter.h"
#include "DaxRecordManager.h"
#include "IncomingMessage.h"
#include "JabberEvent.h"
#include "JabberEventTypes.h"
#include "OwnServerFacts.h"
#include "Packet_Iq.h"
#include "PanelEventTypes.h"
#include "RoomNoticePackets.h"
#include "RoomLines.h"
#include "wxXml2.h"

namespace {
const char* const kMucNs = "http://jabber.org/protocol/muc";
const char* const kMam = "urn:xmpp:mam:2";

// One counter serves all rooms, so an id such as "room-catch-up-7" belongs to a single query; OnIq
// relies on this to find the room.
wxString NewId() {
    static unsigned counter = 0;
    return wxString::Format("room-catch-up-%u", ++counter);
}

/// The `<set/>` of a `<fin/>` (XEP-0059): its first and last ids.
void PageEnds(const wxXml2Node& fin, wxString* first, wxString* last) {
    // An end that is absent leaves the caller's string untouched, so an empty page gives two empty
    // ids.
    for (wxXml2Node c = fin.GetFirstChildElement(); c; c = c.GetNextElement())
        if (c.GetName() == "set")
            for (wxXml2Node s = c.GetFirstChildElement(); s; s = s.GetNextElement()) {
                if (s.GetName() == "first") *first = s.GetNodeContent();
                if (s.GetName() == "last") *last = s.GetNodeContent();
            }
}

/// The error condition of an error answer (its `error` element's child), for the log.
wxString PayloadOrError(const wxXml2Node& payload) {
    // Looks through the siblings as well, since an error answer may repeat the request before its
    // error element.
    for (wxXml2Node n = payload; n; n = n.GetNextElement())
        if (n.GetName() == "error")
            if (const wxXml2Node condition = n.GetFirstChildElement()) return condition.GetName();
    return payload ? payload.GetName() : wxString("nothing");
}

/// What a room's refusal of a join means to the user.
wxString RefusalText(const wxString& condition) {
    // Each text is a clause that Refused puts after "The room did not let you in:", hence the
    // small first letter and no full stop. A condition not listed is quoted as it came.
    if (condition == "conflict") return _("someone else uses your nick there");
    if (condition == "forbidden") return _("you are banned from it");
    if (condition == "registration-required") return _("it is open to its members only");
    if (condition == "not-authorized") return _("it asks for a password");
    if (condition == "service-unavailable") return _("it is full");
    if (condition == "item-not-found" || condition == "not-allowed") return _("it does not exist and cannot be made");
    if (condition == "jid-malformed") return _("it takes no nick of this form");
    return wxString::Format(_("it answered \"%s\""), condition);
}

/// A time on the server's clock (ISO UTC) as the user's clock shows it.
wxString LocalTime(const wxString& isoUtc) {
    const wxDateTime when = chatkernel::ParseDelayStamp(isoUtc);
    return when.IsValid() ? when.Format("%Y-%m-%d %H:%M:%S") : wxString();
}
}  // namespace

RoomCatchUp::RoomCatchUp(RoomTeller tell) : m_tell(std::move(tell)), m_deadlines(this) {
    Bind(jabEVT_JABBER_IQ, &RoomCatchUp::OnIq, this);
    Bind(wxEVT_TIMER, &RoomCatchUp::OnTimer, this);
    Bind(cltEVT_MUCROOM_JOINREFUSED, [this](wxCommandEvent& event) {
        // Lets other handlers of the same event see it too.
        event.Skip();
        if (const auto* refusal = dynamic_cast<const MucRoomJoinRefusal*>(event.GetClientObject()))
            Refused(refusal->GetOccupant(), refusal->GetCondition(), refusal->GetText());
    });
}

RoomCatchUp::~RoomCatchUp() {
    m_deadlines.Stop();
    // The centre must not keep a pointer to a handler that is gone; it may itself have ended
    // already.
    if (DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance()) centre->UnRegister(this, -1);
}

void RoomCatchUp::Listen() {
    // The event centre is made anew per session: registering again is harmless.
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    centre->Register(this, jabEVT_JABBER_IQ, "RoomCatchUp", "jabEVT_JABBER_IQ");
    centre->Register(this, cltEVT_MUCROOM_JOINREFUSED, "RoomCatchUp", "cltEVT_MUCROOM_JOINREFUSED");
}

bool RoomCatchUp::Join(const wxString& room, const wxString& nick, const StanzaSender& send) {
    const wxString key = room.Lower();
    // A room already being entered, or entered before, counts as success and nothing is sent.
    // Left, a final refusal or a lost connection removes the entry, and only then does a new Join
    // start over.
    if (m_rooms.count(key)) return true;
    State& state = m_rooms[key];
    state.nick = state.baseNick = nick;
    state.send = send;
    state.started = std::chrono::steady_clock::now();
    // The id and deadline are in place before the query leaves, so even a very quick answer finds
    // its room.
    state.waitingFor = NewId();
    state.deadline = std::chrono::steady_clock::now() + kFeaturesWait;
    Listen();
    WatchDeadlines();
    if (state.send("<iq type=\"get\" id=\"" + state.waitingFor + "\" to=\"" + wxXml2Escape(room) +
                   "\"><query xmlns=\"http://jabber.org/protocol/disco#info\"/></iq>"))
        return true;
    // Nothing went out, so the entry is removed; otherwise the next Join would take the room for
    // one already entered.
    m_rooms.erase(key);
    return false;
}

void RoomCatchUp::Left(const wxString& room) {
    const auto it = m_rooms.find(room.Lower());
    if (it == m_rooms.end()) return;
    // An archive query still under way is withdrawn first, as its id is lost with the entry.
    if (!it->second.waitingFor.empty()) chatkernel::ForgetRoomArchiveQuery(it->second.waitingFor);
    m_rooms.erase(it);
}

void RoomCatchUp::ConnectionLost() {
    for (const auto& entry : m_rooms)
        if (!entry.second.waitingFor.empty()) chatkernel::ForgetRoomArchiveQuery(entry.second.waitingFor);
    // Marks live in the record store, not here, so a later Join resumes from them.
    m_rooms.clear();
}

bool RoomCatchUp::Archives(const wxString& room) const {
    const auto it = m_rooms.find(room.Lower());
    return it != m_rooms.end() && it->second.archives;
}

wxString RoomCatchUp::Nick(const wxString& room) const {
    const auto it = m_rooms.find(room.Lower());
    return it == m_rooms.end() ? wxString() : it->second.nick;
}

// Uses the history element chosen in Enter, so a retry under another nick asks for the same replay
// as the first attempt.
bool RoomCatchUp::SendJoin(const wxString& room, const State& state) {
    return state.send("<presence to=\"" + wxXml2Escape(room + "/" + state.nick) + "\"><x xmlns=\"" + kMucNs + "\">" +
                      state.history + "</x></presence>");
}

// Reads how far the store got, picks the source of the missed lines and joins. With an archive and
// a mark id, pages follow that id; with only a time, they start at that time; with stored lines
// but neither, FallBack takes over. With no archive, or with nothing stored and no mark id, the
// room's own history does the work and the room counts as caught up at once.
void RoomCatchUp::Enter(const wxString& room, State& state) {
    DaxRecordManager* records = DaxRecordManager::Find();
    const bool open = records && records->IsOpen();
    const RoomMark mark = open ? records->LoadRoomMark(room) : RoomMark{};
    state.anyStored = open && records->NewestRecordId(room) > 0;
    state.markId = mark.archiveAfter;
    state.markTime = mark.serverSince;
    // Without lines stored here the room's own replay is enough (its ids then mark how far).
    const bool fromArchive = state.archives && (state.anyStored || !state.markId.empty());
    state.history = fromArchive ? chatkernel::NoRoomHistory()
                                : chatkernel::RoomHistoryRequest(state.markTime, state.anyStored);
    chatkernel::LogInfo("entering " + room + " as " + state.nick +
                        (fromArchive ? " and asking its archive after " + (state.markId.empty() ? state.markTime : state.markId)
                                     : wxString(state.archives ? " with its history (nothing stored yet)" : " with its history")));
    // The join goes out before the first page is asked for, so lines written during the paging can
    // arrive live and are not lost between the two.
    SendJoin(room, state);
    if (!fromArchive) {
        state.phase = Phase::CaughtUp;
    } else if (!state.markId.empty() || !state.markTime.empty()) {
        // Exactly one of the two starting points is passed on, and the id wins because it names
        // one line while a time may match several.
        AskPage(room, state, state.markId, state.markId.empty() ? state.markTime : wxString());
    } else {
        FallBack(room, state, "holds no mark for " + room);
    }
}

// Asks for the page after an archive id or from a start time. The query is noted before it is
// sent, so that it is already known when the first line of the page arrives, which is before the
// page's end.
void RoomCatchUp::AskPage(const wxString& room, State& state, const wxString& after, const wxString& start) {
    state.phase = Phase::Paging;
    state.waitingFor = NewId();
    state.deadline = std::chrono::steady_clock::now() + kPageWait;
    chatkernel::NoteRoomArchiveQuery(state.waitingFor, room);
    WatchDeadlines();
    if (!state.send(chatkernel::RoomArchiveQuery(state.waitingFor, state.waitingFor, room, after, start))) {
        chatkernel::ForgetRoomArchiveQuery(state.waitingFor);
        // Cleared so that the timer does not later treat a query that never left as late.
        state.waitingFor.clear();
        Finish(room, state, false);
    }
}

// Asks for the page that ends just before the given id; an empty id means the newest page. The
// mark id and the stop time are noted with the query, and TakePage later asks whether the lines
// reached them.
void RoomCatchUp::AskPageBack(const wxString& room, State& state, const wxString& before) {
    state.phase = Phase::PagingBack;
    state.waitingFor = NewId();
    state.deadline = std::chrono::steady_clock::now() + kPageWait;
    // Back far enough at the mark, or at a line from before the last stored
    // one (less the margin its whole seconds and the clock's learning ask).
    const wxDateTime since = chatkernel::ParseDelayStamp(state.markTime);
    // Without a valid time the limit stays empty, leaving the mark id as the one sign of having
    // gone back far enough.
    const wxString stopBefore =
        since.IsValid() ? chatkernel::IsoUtc(since - wxTimeSpan::Seconds(chatkernel::kRoomReplayMarginSeconds)) : wxString();
    chatkernel::NoteRoomArchiveQuery(state.waitingFor, room, state.markId, stopBefore);
    WatchDeadlines();
    if (!state.send(chatkernel::RoomArchivePageBefore(state.waitingFor, state.waitingFor, room, before))) {
        chatkernel::ForgetRoomArchiveQuery(state.waitingFor);
        state.waitingFor.clear();
        Finish(room, state, false);
    }
}

// Goes down a ladder: first back from the newest page, then forward from the marked time, then
// giving up as not proven. Each flag lets its step start once, so repeated errors or timeouts end
// in Finish and cannot loop.
void RoomCatchUp::FallBack(const wxString& room, State& state, const wxString& why) {
    chatkernel::LogWarning("the archive of " + room + " " + why + ": trying another way");
    if (!state.triedBack) {
        // Its newest pages, back to the mark: what the archive still holds.
        state.triedBack = true;
        state.newestBack.clear();
        AskPageBack(room, state, wxString());
        return;
    }
    if (!state.triedFromTime && !state.markTime.empty()) {
        state.triedFromTime = true;
        AskPage(room, state, wxString(), state.markTime);
        return;
    }
    Finish(room, state, false);
}

// Closes the walk for this room; from here on LineStored moves the mark. `proven` is true only
// when the pages joined up with what was stored.
void RoomCatchUp::Finish(const wxString& room, State& state, bool proven) {
    state.phase = Phase::CaughtUp;
    state.waitingFor.clear();
    const auto took = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - state.started);
    chatkernel::LogInfo(wxString::Format("the catch-up of %s ended after %d pages in %lld s%s", room, state.pages,
                                         static_cast<long long>(took.count()), proven ? "" : ", not proven whole"));
    // With nothing stored here before, there is no earlier point from which lines could be
    // missing, so the user is not told.
    if (proven || !state.anyStored) return;
    const wxString since = LocalTime(state.markTime);
    Tell(room, since.empty()
                     ? _("Lines written in this room while you were away may be missing: the room could not show "
                         "that it gave every one.")
                     : wxString::Format(_("Lines written in this room while you were away, since %s, may be missing: "
                                          "the room could not show that it gave every one."),
                                        since));
}

// Starts the paging again after a line could not be stored. The mark was held back while the gap
// was open, so the one read from the store lies before the lost line and the new pages cover it.
void RoomCatchUp::Restart(const wxString& room, State& state) {
    DaxRecordManager* records = DaxRecordManager::Find();
    // Giving up here leaves `gap` set, which keeps LineStored from moving the mark past the hole.
    if (++state.restarts > kMaxRestarts || !records || !records->IsOpen()) {
        // The store keeps refusing: live lines wait for the next join to move the mark.
        Finish(room, state, false);
        return;
    }
    state.gap = false;
    // The fallbacks are allowed again, as this is a fresh walk; the restart count is kept and
    // bounds the whole.
    state.triedBack = state.triedFromTime = false;
    state.newestBack.clear();
    const RoomMark mark = records->LoadRoomMark(room);
    state.markId = mark.archiveAfter;
    state.markTime = mark.serverSince;
    if (!state.markId.empty())
        AskPage(room, state, state.markId, wxString());
    else
        FallBack(room, state, "holds no mark for " + room);
}

void RoomCatchUp::Tell(const wxString& room, const wxString& text) {
    chatkernel::LogInfo("in " + room + ": " + text);
    if (m_tell) m_tell(room, text);
}

void RoomCatchUp::MoveArchiveMark(const wxString& room, const wxString& archiveId) {
    // In the batch of the lines it follows: a failed commit takes both back.
    if (DaxRecordManager* records = DaxRecordManager::Find(); records && !archiveId.empty())
        records->SetRoomArchiveMark(room, archiveId);
}

void RoomCatchUp::TakePage(const wxString& room, State& state, const wxString& id, bool result, const wxXml2Node& fin) {
    // Read before the next line forgets the query and, with it, this answer.
    const bool reached = chatkernel::RoomArchiveQueryReached(id);
    chatkernel::ForgetRoomArchiveQuery(id);
    if (!result || !fin || fin.GetName() != "fin") {
        FallBack(room, state, "answered a page with an error (" + PayloadOrError(fin) + ")");
        return;
    }
    ++state.pages;
    wxString first, last;
    PageEnds(fin, &first, &last);
    const bool complete = fin.GetPropVal("complete") == "true";
    if (state.phase == Phase::Paging) {
        // The page's lines came before its end and are recorded: the mark follows them.
        if (!state.gap) MoveArchiveMark(room, last);
        // A gap does not cut the walk short: the remaining pages are still fetched with the mark
        // standing still, and the restart comes at the end. A page without a last id held no
        // lines, so it ends the walk even if it was not called complete.
        if ((complete || last.empty()) && state.gap)
            Restart(room, state);
        else if (complete || last.empty())
            Finish(room, state, !state.triedFromTime);
        else
            AskPage(room, state, last, wxString());
        return;
    }
    // Paging back: the newest page came first; the mark moves once the pages reach it.
    if (state.newestBack.empty()) state.newestBack = last;
    // Three things end the way back: the lines reached the mark or the stop time, the archive has
    // nothing older, or the page was empty.
    if ((reached || complete || first.empty()) && state.gap) {
        Restart(room, state);
    } else if (reached || complete || first.empty()) {
        // If the first page ended at "z9" and a later one at "m4", the mark goes to "z9". Moving
        // it page by page would have skipped the older lines had the walk broken off.
        MoveArchiveMark(room, state.newestBack);
        // Running out of archive before the mark is not proof: lines between the two may no longer
        // be held.
        Finish(room, state, reached);
    } else {
        // The oldest id of this page is the upper limit of the next one.
        AskPageBack(room, state, first);
    }
}

void RoomCatchUp::OnIq(JabberEvent& event) {
    event.Skip();
    auto* iq = dynamic_cast<Packet_Iq*>(event.GetDaxXml());
    if (!iq) return;
    const wxString id = iq->GetRootId();
    if (id.empty()) return;
    for (auto& entry : m_rooms) {
        State& state = entry.second;
        if (state.waitingFor != id) continue;
        const wxString& room = entry.first;
        if (iq->GetRootFrom().BeforeFirst('/').CmpNoCase(room) != 0) return;  // only the room answers for it
        const bool result = iq->GetRootType() == "result";
        const wxXml2Node payload = iq->GetNode().GetFirstChildElement();
        // Cleared before the steps below, since they may set the id of a follow-up query that must
        // survive.
        state.waitingFor.clear();
        if (state.phase == Phase::Asking) {
            // An error answer leaves `archives` false, and the room is entered with its own
            // history.
            if (result && payload)
                for (wxXml2Node f = payload.GetFirstChildElement(); f; f = f.GetNextElement())
                    if (f.GetName() == "feature" && f.GetPropVal("var") == kMam) state.archives = true;
            Enter(room, state);
        } else if (state.phase == Phase::Paging || state.phase == Phase::PagingBack) {
            TakePage(room, state, id, result, payload);
        }
        return;
    }
}

// Told of each line a room sent and whether it was stored. A failure opens a gap, at most one at a
// time, and a success may move the mark.
void RoomCatchUp::LineStored(const wxString& room, const wxXml2Node& message, bool stored) {
    DaxRecordManager* records = DaxRecordManager::Find();
    if (!records) return;
    if (!stored) {
        const auto it = m_rooms.find(room.Lower());
        if (it == m_rooms.end() || !it->second.archives || it->second.gap) return;
        chatkernel::LogWarning("a line of " + room + " could not be stored: it is asked of the archive again");
        it->second.gap = true;
        // While pages are still coming, the restart is left to TakePage, which sees the gap at the
        // end of the walk.
        if (it->second.phase == Phase::CaughtUp) Restart(it->first, it->second);
        return;
    }
    // A stamped line is a replay from earlier, so the present time says nothing about it.
    const bool replayed = !chatkernel::RoomStamp(message).empty();
    // A live line was written now: on the server's clock, when it is known.
    if (!replayed)
        if (const std::optional<wxDateTime> now = chatkernel::ServerNow())
            records->SetRoomServerTime(room, chatkernel::IsoUtc(*now));
    const auto it = m_rooms.find(room.Lower());
    // During paging a live line must not move the mark: it is newer than pages not yet fetched,
    // and a break in the connection would then lose those for good.
    if (it == m_rooms.end() || !it->second.archives || it->second.phase != Phase::CaughtUp || it->second.gap) return;
    // Caught up (or past what could be had), each line the room sends follows the last stored one.
    MoveArchiveMark(room, chatkernel::RoomStanzaId(message));
}

void RoomCatchUp::Refused(const wxString& occupant, const wxString& condition, const wxString& text) {
    const wxString room = GetJidWithoutResource(occupant);
    const auto it = m_rooms.find(room.Lower());
    // Only the answer to the presence last sent counts.
    if (it == m_rooms.end() || ParseResource(occupant) != it->second.nick) return;
    State& state = it->second;
    const wxString taken = state.nick;
    if (condition == "conflict" && state.nickTries < kNickRetries) {
        ++state.nickTries;
        // Built from the nick first asked for, so suffixes do not pile up: "ann" is followed by
        // "ann_2" and then "ann_3".
        state.nick = wxString::Format("%s_%d", state.baseNick, state.nickTries + 1);
        Tell(room, wxString::Format(_("The nick %s is taken in this room: entering as %s."), taken, state.nick));
        SendJoin(room, state);
        return;
    }
    wxString told = wxString::Format(_("The room did not let you in: %s."), RefusalText(condition));
    // The room's own words are cut to 200 characters, so that a long text cannot flood the notice.
    if (!text.empty()) told += " " + wxString::Format(_("It said: %s"), text.Left(200));
    Tell(room, told);
    chatkernel::LogWarning("the room " + room + " refused the join as " + taken + ": " + condition);
    // Comes last because it erases the entry `state` refers to; afterwards the room can be joined
    // again.
    Left(room);
}

// One timer serves all rooms. A running one is left alone, as starting it anew would push its next
// tick back.
void RoomCatchUp::WatchDeadlines() {
    if (!m_deadlines.IsRunning()) m_deadlines.Start(1000);
}

// Looks once a second for queries past their deadline and moves their rooms on. A late answer does
// no harm afterwards, because its id no longer matches any room in OnIq.
void RoomCatchUp::OnTimer(wxTimerEvent&) {
    const auto now = std::chrono::steady_clock::now();
    bool waiting = false;
    for (auto& entry : m_rooms) {
        State& state = entry.second;
        if (state.waitingFor.empty()) continue;
        if (now < state.deadline) {
            waiting = true;
            continue;
        }
        const wxString late = state.waitingFor;
        // Cleared first, as Enter and FallBack may put a new query's id here.
        state.waitingFor.clear();
        if (state.phase == Phase::Asking) {
            // No word on the features: the room archives if it gave the ids
            // stored here (its server strips forged ones), else it is entered
            // as one that does not.
            DaxRecordManager* records = DaxRecordManager::Find();
            state.archives = records && records->IsOpen() && !records->LoadRoomMark(entry.first).archiveAfter.empty();
            chatkernel::LogWarning("the room " + entry.first + " did not say in time what it offers");
            Enter(entry.first, state);
        } else if (state.phase == Phase::Paging || state.phase == Phase::PagingBack) {
            chatkernel::ForgetRoomArchiveQuery(late);
            FallBack(entry.first, state, "did not answer in time");
        }
        // Such a new query has its own deadline, so the timer has to keep running for it.
        waiting = waiting || !state.waitingFor.empty();
    }
    if (!waiting) m_deadlines.Stop();
}
