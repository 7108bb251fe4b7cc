#pragma once
// One announcement per burst of lines for conversations the user does not see.
#include <chrono>
#include <set>

#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>
#include <wx/weakref.h>

class ToasterBox;

/// Lines that arrive for conversations not on screen flash the tray under
/// their conversation, while one toaster and one desktop notice speak for a
/// whole burst ("N new messages from M people") however many lines and
/// senders it brings: a flood from hundreds of colleagues must not become
/// hundreds of windows and notices. GUI thread only.
class ArrivalAnnouncer : public wxEvtHandler {
public:
    /// Lines closer together than this belong to one burst.
    static constexpr std::chrono::milliseconds kBurstGap{5000};
    /// The toaster changes at most this often.
    static constexpr std::chrono::milliseconds kGather{250};
    /// The burst's one notice leaves once no line came for kGather, or this
    /// long after the burst began, counting what came meanwhile.
    static constexpr std::chrono::milliseconds kNoticeHold{2000};

    ArrivalAnnouncer();
    ~ArrivalAnnouncer() override;
    ArrivalAnnouncer(const ArrivalAnnouncer&) = delete;
    ArrivalAnnouncer& operator=(const ArrivalAnnouncer&) = delete;

    /// A line from `who` waits in the conversation `key` (a flash kind).
    void Note(const wxString& key, int kind, const wxString& who, const wxString& text);

    /// What a burst of `messages` lines from `people` senders says; the last
    /// line came from `who` with `text` (shown when it is the only one).
    struct Wording {
        wxString title;
        wxString body;
    };
    static Wording Word(size_t messages, size_t people, const wxString& who, const wxString& text);

private:
    void Flush();
    /// The burst's toaster, made when there is none, showing the burst so far.
    void ShowToaster();

    wxTimer m_timer;
    std::chrono::steady_clock::time_point m_burstStart;
    std::chrono::steady_clock::time_point m_lastLine;
    size_t m_messages = 0;        // lines of the current burst
    std::set<wxString> m_people;  // conversations the current burst reached
    bool m_notified = false;      // the burst's desktop notice has left
    wxString m_lastKey;
    int m_lastKind = 0;
    wxString m_lastWho;
    wxString m_lastText;          // a prefix only
    wxWeakRef<ToasterBox> m_toaster;
};
