#pragma once
// The notices of contacts coming online and going offline, bounded.
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "ImTypes.h"

class ToasterBox;

/// A contact's presence change becomes a toaster, within bounds a contact
/// cannot push past however fast or from however many addresses presence
/// comes: per person at most one new notice per kQuietTime (a change while
/// the person's notice shows rewrites it; one after it closed waits for the
/// end of the quiet time, and only the latest state is shown then); at most
/// kMaxOpen notices at once, the last of them one that counts the people
/// beyond. GUI thread only.
class PresenceNotices : public wxEvtHandler {
public:
    /// Notice windows open at once, the one that counts the rest included.
    static constexpr size_t kMaxOpen = 5;
    /// A person gets at most one new notice in this time.
    static constexpr std::chrono::milliseconds kQuietTime{10000};

    PresenceNotices();
    ~PresenceNotices() override;
    PresenceNotices(const PresenceNotices&) = delete;
    PresenceNotices& operator=(const PresenceNotices&) = delete;

    /// `bareJid` (lower case)'s presence changed to `type`.
    void Announce(const wxString& bareJid, PTYPE type);
    /// The quit: closes the notices, forgets what waits and takes no more.
    void Stop();
    bool IsStopped() const { return m_stopped; }

    /// The open notice of `bareJid`, or null.
    ToasterBox* NoticeOf(const wxString& bareJid) const;
    /// The notice that counts the people beyond the cap, or null.
    ToasterBox* FoldedNotice() const;
    /// People whose latest change waits for the end of their quiet time.
    size_t Waiting() const { return m_waiting.size(); }
    /// What a notice says of `type`.
    static wxString StateText(PTYPE type);

private:
    struct Noticed {
        wxWeakRef<ToasterBox> window;
        std::chrono::steady_clock::time_point at;
        PTYPE type = PTYPE_OFFLINE;
    };
    static bool IsOpen(const wxWeakRef<ToasterBox>& window);
    void Show(const wxString& bareJid, PTYPE type);
    void Fold(const wxString& bareJid, PTYPE type);
    /// Open notices of single people (closed ones are dropped from the list).
    size_t OpenPersonNotices();
    void OnTick();
    /// Rewrites the open notices' texts on the next turn.
    void RefreshTextsLater();

    bool m_stopped = false;
    std::map<wxString, Noticed> m_noticed;  // people noticed (or counted) within their quiet time
    std::vector<wxWeakRef<ToasterBox>> m_open;  // the notices of single people, at most kMaxOpen - 1
    std::map<wxString, PTYPE> m_waiting;    // their latest change since, not yet shown
    wxWeakRef<ToasterBox> m_folded;
    std::set<wxString> m_foldedPeople;      // counted by the folded notice
    wxTimer m_timer;
    bool m_refreshQueued = false;
    std::set<wxString> m_textsDue;  // people whose open notice shows an older state
};
