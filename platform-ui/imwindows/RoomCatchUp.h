#pragma once
// Entering a group chat and storing what was written there while the user
// was away, by the server's proof and clock, never the desktop's.
#include <chrono>
#include <functional>
#include <map>

#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>

class JabberEvent;
class wxXml2Node;

/// Each (re)join first asks the room whether it archives (disco#info). One
/// that does is entered without history and its archive (XEP-0313) is asked
/// for the lines after the last archive id up to which every line is stored,
/// page by page at the server's page size until it says it is done; its own
/// ids tell what came twice. When the archive no longer knows that id, or
/// fails or keeps silent, its newest pages are asked for back to the mark
/// (or the last stored line's time, or its start); a room that still cannot
/// show that it gave every line says so in the room. Another room is asked
/// for its history since the last stored line's time on the server's clock.
/// The marks are stored with the lines they follow; stored live lines move
/// the archive's mark whatever the catch-up met. GUI thread; everything
/// waits for the server's answers, never in a loop.
class RoomCatchUp : public wxEvtHandler {
public:
    using StanzaSender = std::function<bool(const wxString& xml)>;
    /// Tells the user something in the room's window (its bare address, the text).
    using RoomTeller = std::function<void(const wxString& room, const wxString& text)>;
    /// Longest wait for the room's features and for each archive page.
    static constexpr std::chrono::seconds kFeaturesWait{15};
    static constexpr std::chrono::seconds kPageWait{60};
    /// Other nicks tried when the room says the user's is taken.
    static constexpr int kNickRetries = 3;
    /// Catch-ups started again after the store refused a line, per join.
    static constexpr int kMaxRestarts = 3;

    explicit RoomCatchUp(RoomTeller tell = {});
    ~RoomCatchUp() override;

    /// Enters `room` (its bare address) as `nick`; nothing while it is being
    /// entered already on this connection. False when nothing could be sent.
    bool Join(const wxString& room, const wxString& nick, const StanzaSender& send);
    /// The room was left, or every room with the connection.
    void Left(const wxString& room);
    void ConnectionLost();
    /// Whether the room said it archives: its stanza ids are then proof.
    bool Archives(const wxString& room) const;
    /// The nick the user entered (or is entering) `room` with; empty when none.
    wxString Nick(const wxString& room) const;
    /// A line of the room (`message`, as the room sent it) was handled:
    /// `stored` when its record is in the store's batch, false when the
    /// store refused it (the marks then stay behind it, and the archive is
    /// asked again from the stored mark). The one place a line moves the marks.
    void LineStored(const wxString& room, const wxXml2Node& message, bool stored);
    /// The room refused the join presence of `occupant` ("room/nick") with
    /// the error `condition` (RFC 6120, say "conflict"); `text` its words.
    void Refused(const wxString& occupant, const wxString& condition, const wxString& text);

private:
    enum class Phase { Asking, Paging, PagingBack, CaughtUp };
    struct State {
        wxString nick, baseNick;
        int nickTries = 0;
        wxString history;  // the join presence's <history/>
        Phase phase = Phase::Asking;
        bool archives = false;
        wxString waitingFor;  // the iq id answered next
        int pages = 0;
        std::chrono::steady_clock::time_point deadline;
        StanzaSender send;
        wxString markId, markTime;  // the stored marks at the join
        bool anyStored = false;
        bool triedBack = false, triedFromTime = false;
        bool gap = false;  // a line the room gave could not be stored: the mark stays put
        int restarts = 0;
        wxString newestBack;  // the newest archive id the pages back met
        std::chrono::steady_clock::time_point started;
    };
    void Enter(const wxString& room, State& state);
    bool SendJoin(const wxString& room, const State& state);
    void AskPage(const wxString& room, State& state, const wxString& after, const wxString& start);
    void AskPageBack(const wxString& room, State& state, const wxString& before);
    /// The archive failed (`why`): the next way to catch up, or the room told.
    void FallBack(const wxString& room, State& state, const wxString& why);
    /// Done; `proven` when every line since the marks came.
    void Finish(const wxString& room, State& state, bool proven);
    /// Asks the archive again from the stored mark (a line was not stored).
    void Restart(const wxString& room, State& state);
    /// Says `text` in the room's window (and the log).
    void Tell(const wxString& room, const wxString& text);
    void TakePage(const wxString& room, State& state, const wxString& id, bool result, const wxXml2Node& fin);
    /// Every line of the room's archive up to `archiveId` is stored: the one place the mark moves.
    void MoveArchiveMark(const wxString& room, const wxString& archiveId);
    void OnIq(JabberEvent& event);
    void OnTimer(wxTimerEvent& event);
    void Listen();
    void WatchDeadlines();

    RoomTeller m_tell;
    std::map<wxString, State> m_rooms;  // by the room's bare address, lower case
    wxTimer m_deadlines;
};
