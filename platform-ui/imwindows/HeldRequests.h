#pragma once
// Colleagues' requests that a bound kept from opening their window: kept in
// the message records, counted as unread, offered by one folded tip and one
// tray entry that open them again.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <wx/string.h>

struct MessageRecord;

/// A request waiting for its window, as the records keep it.
struct HeldRequest {
    wxString type;  ///< one of HeldRequests' k... types
    wxString sender;  ///< the asking colleague
    wxString senderName;
    wxString text;  ///< what its window says
    /// What opening its window again needs (a room, a group, a flag).
    std::vector<std::pair<wxString, wxString>> details;
};

/// The requests waiting in the records (kind RECORD_REQUEST, unread), oldest
/// first. A request is read once its window opened again. GUI thread only.
class HeldRequests {
public:
    static HeldRequests* GetInstance();
    /// Frees the instance (end of the process, tests).
    static void Release();

    static constexpr const char* kRoomInvitation = "room-invitation";
    static constexpr const char* kVoiceCall = "voice-call";
    static constexpr const char* kAssistance = "assistance";
    static constexpr const char* kGroupInvitation = "group-invitation";
    static constexpr const char* kGroupQuery = "group-query";
    /// A request whose window cannot be made again from the records (a video
    /// room, an audio conference): its text opens in a tip of its own.
    static constexpr const char* kNotice = "notice";
    /// The key of the folded tip and of the tray entry.
    static constexpr const char* kKey = "held-requests";
    /// The windows one opening opens at most; the rest wait for the next.
    static constexpr size_t kOpenedAtOnce = 8;

    /// Stores `request` unread and counts it; the folded tip and the tray
    /// entry say how many wait. The same request while it waits is kept
    /// once. False when it could not be stored.
    bool Hold(const HeldRequest& request);
    /// Opens the oldest waiting requests in their windows again, up to
    /// kOpenedAtOnce, each read once open; the number opened.
    size_t OpenWaiting();
    /// The requests waiting in the records.
    size_t CountWaiting() const;
    /// A request opened again from the records went unanswered until its
    /// tip's time ran out: its record `id` of `peer` waits again.
    void WaitAgain(const wxString& peer, int64_t id);
    /// Shows the count in the folded tip and the tray entry, or takes both
    /// away when none waits.
    void Refresh();

private:
    HeldRequests() = default;
    /// Refresh once the GUI thread's queued work is done.
    void QueueRefresh();

    bool m_refreshQueued = false;
    bool m_unstoredTold = false;  // the log said a request could not be kept
    /// Opens the window of a held request; false when another window answers it already.
    static bool Open(const MessageRecord& record);
};
