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
/// page by page; its own ids tell what came twice. Another is asked for its
/// history since the last stored line's time on the server's clock. The
/// marks are stored with the lines they follow. GUI thread.
class RoomCatchUp : public wxEvtHandler {
public:
    using StanzaSender = std::function<bool(const wxString& xml)>;
    /// Longest wait for the room's features and for each archive page.
    static constexpr std::chrono::seconds kFeaturesWait{15};
    static constexpr std::chrono::seconds kPageWait{60};

    RoomCatchUp();
    ~RoomCatchUp() override;

    /// Enters `room` (its bare address) as `nick`; nothing while it is being
    /// entered already on this connection. False when nothing could be sent.
    bool Join(const wxString& room, const wxString& nick, const StanzaSender& send);
    /// The room was left, or every room with the connection.
    void Left(const wxString& room);
    void ConnectionLost();
    /// Whether the room said it archives: its stanza ids are then proof.
    bool Archives(const wxString& room) const;
    /// A line of the room (`message`, as the room sent it) was stored.
    void LineStored(const wxString& room, const wxXml2Node& message);

private:
    enum class Phase { Asking, Paging, CaughtUp, Stalled };
    struct State {
        wxString nick;
        Phase phase = Phase::Asking;
        bool archives = false;
        wxString waitingFor;  // the iq id answered next
        int pages = 0;
        std::chrono::steady_clock::time_point deadline;
        StanzaSender send;
    };
    void Enter(const wxString& room, State& state);
    void AskPage(const wxString& room, State& state, const wxString& after, const wxString& start);
    void OnIq(JabberEvent& event);
    void OnTimer(wxTimerEvent& event);
    void Listen();
    void WatchDeadlines();

    std::map<wxString, State> m_rooms;  // by the room's bare address, lower case
    wxTimer m_deadlines;
};
