#include "RoomCatchUp.h"

#include "CoreLog.h"
#include "DaxJabberEventCenter.h"
#include "DaxRecordManager.h"
#include "JabberEvent.h"
#include "JabberEventTypes.h"
#include "OwnServerFacts.h"
#include "Packet_Iq.h"
#include "RoomLines.h"
#include "wxXml2.h"

namespace {
const char* const kMucNs = "http://jabber.org/protocol/muc";
const char* const kMam = "urn:xmpp:mam:2";

wxString NewId() {
    static unsigned counter = 0;
    return wxString::Format("room-catch-up-%u", ++counter);
}
}  // namespace

RoomCatchUp::RoomCatchUp() : m_deadlines(this) {
    Bind(jabEVT_JABBER_IQ, &RoomCatchUp::OnIq, this);
    Bind(wxEVT_TIMER, &RoomCatchUp::OnTimer, this);
}

RoomCatchUp::~RoomCatchUp() {
    m_deadlines.Stop();
    if (DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance()) centre->UnRegister(this, -1);
}

void RoomCatchUp::Listen() {
    // The event centre is made anew per session: registering again is harmless.
    DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_IQ, "RoomCatchUp", "jabEVT_JABBER_IQ");
}

bool RoomCatchUp::Join(const wxString& room, const wxString& nick, const StanzaSender& send) {
    const wxString key = room.Lower();
    if (m_rooms.count(key) && m_rooms[key].phase != RoomCatchUp::Phase::Stalled) return true;
    State& state = m_rooms[key];
    state = State{};
    state.nick = nick;
    state.send = send;
    state.waitingFor = NewId();
    state.deadline = std::chrono::steady_clock::now() + kFeaturesWait;
    Listen();
    WatchDeadlines();
    if (state.send("<iq type=\"get\" id=\"" + state.waitingFor + "\" to=\"" + wxXml2Escape(room) +
                   "\"><query xmlns=\"http://jabber.org/protocol/disco#info\"/></iq>"))
        return true;
    m_rooms.erase(key);
    return false;
}

void RoomCatchUp::Left(const wxString& room) { m_rooms.erase(room.Lower()); }

void RoomCatchUp::ConnectionLost() { m_rooms.clear(); }

bool RoomCatchUp::Archives(const wxString& room) const {
    const auto it = m_rooms.find(room.Lower());
    return it != m_rooms.end() && it->second.archives;
}

void RoomCatchUp::Enter(const wxString& room, State& state) {
    DaxRecordManager* records = DaxRecordManager::Find();
    const bool open = records && records->IsOpen();
    const RoomMark mark = open ? records->LoadRoomMark(room) : RoomMark{};
    const bool anyStored = open && records->NewestRecordId(room) > 0;
    // Without lines stored here the room's own replay is enough (its ids then mark how far).
    const bool fromArchive = state.archives && (anyStored || !mark.archiveAfter.empty());
    const wxString history =
        fromArchive ? chatkernel::NoRoomHistory() : chatkernel::RoomHistoryRequest(mark.serverSince, anyStored);
    state.send("<presence to=\"" + wxXml2Escape(room + "/" + state.nick) + "\"><x xmlns=\"" + kMucNs + "\">" + history +
               "</x></presence>");
    if (fromArchive)
        AskPage(room, state, mark.archiveAfter, mark.serverSince);
    else
        state.phase = Phase::CaughtUp;
}

void RoomCatchUp::AskPage(const wxString& room, State& state, const wxString& after, const wxString& start) {
    state.phase = Phase::Paging;
    state.waitingFor = NewId();
    state.deadline = std::chrono::steady_clock::now() + kPageWait;
    chatkernel::NoteRoomArchiveQuery(state.waitingFor, room);
    if (!state.send(chatkernel::RoomArchiveQuery(state.waitingFor, state.waitingFor, room, after, start))) {
        chatkernel::ForgetRoomArchiveQuery(state.waitingFor);
        state.phase = Phase::Stalled;
    }
    WatchDeadlines();
}

void RoomCatchUp::OnIq(JabberEvent& event) {
    event.Skip();
    auto* iq = dynamic_cast<Packet_Iq*>(event.GetDaxXml());
    if (!iq) return;
    const wxString id = iq->GetRootId();
    for (auto& entry : m_rooms) {
        State& state = entry.second;
        if (state.waitingFor != id || id.empty()) continue;
        const wxString& room = entry.first;
        const bool result = iq->GetRootType() == "result";
        const wxXml2Node payload = iq->GetNode().GetFirstChildElement();
        state.waitingFor.clear();
        if (state.phase == Phase::Asking) {
            if (result && payload)
                for (wxXml2Node f = payload.GetFirstChildElement(); f; f = f.GetNextElement())
                    if (f.GetName() == "feature" && f.GetPropVal("var") == kMam) state.archives = true;
            Enter(room, state);
            return;
        }
        if (state.phase != Phase::Paging) return;
        chatkernel::ForgetRoomArchiveQuery(id);
        if (!result || !payload || payload.GetName() != "fin") {
            chatkernel::LogWarning("the archive of " + room + " did not answer: lines written while away are asked for at the next join");
            state.phase = Phase::Stalled;
            return;
        }
        wxString last;
        for (wxXml2Node c = payload.GetFirstChildElement(); c; c = c.GetNextElement())
            if (c.GetName() == "set")
                for (wxXml2Node s = c.GetFirstChildElement(); s; s = s.GetNextElement())
                    if (s.GetName() == "last") last = s.GetNodeContent();
        // The page's lines came before its end and are recorded: the mark follows them.
        if (DaxRecordManager* records = DaxRecordManager::Find(); records && !last.empty())
            records->SetRoomArchiveMark(room, last);
        if (payload.GetPropVal("complete") == "true" || last.empty()) {
            state.phase = Phase::CaughtUp;
        } else if (++state.pages >= chatkernel::kMaxRoomArchivePages) {
            chatkernel::LogWarning("the archive of " + room + " holds more lines than one join asks for; the rest come at the next");
            state.phase = Phase::Stalled;
        } else {
            AskPage(room, state, last, wxString());
        }
        return;
    }
}

void RoomCatchUp::LineStored(const wxString& room, const wxXml2Node& message) {
    DaxRecordManager* records = DaxRecordManager::Find();
    if (!records) return;
    const bool replayed = !chatkernel::RoomStamp(message).empty();
    // A live line was written now: on the server's clock, when it is known.
    if (!replayed)
        if (const std::optional<wxDateTime> now = chatkernel::ServerNow())
            records->SetRoomServerTime(room, chatkernel::IsoUtc(*now));
    const auto it = m_rooms.find(room.Lower());
    if (it == m_rooms.end() || !it->second.archives || it->second.phase != Phase::CaughtUp) return;
    // Caught up, each line the room sends follows the last stored one.
    if (const wxString id = chatkernel::RoomStanzaId(message); !id.empty()) records->SetRoomArchiveMark(room, id);
}

void RoomCatchUp::WatchDeadlines() {
    if (!m_deadlines.IsRunning()) m_deadlines.Start(1000);
}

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
        state.waitingFor.clear();
        if (state.phase == Phase::Asking) {
            // No word on the features: entered as a room that does not archive.
            Enter(entry.first, state);
            waiting = waiting || !state.waitingFor.empty();
        } else if (state.phase == Phase::Paging) {
            chatkernel::ForgetRoomArchiveQuery(late);
            chatkernel::LogWarning("the archive of " + entry.first + " did not answer in time: lines written while away are asked for at the next join");
            state.phase = Phase::Stalled;
        }
    }
    if (!waiting) m_deadlines.Stop();
}
