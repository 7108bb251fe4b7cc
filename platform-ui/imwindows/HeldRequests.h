#pragma once
// Colleagues' requests, kept in the message records from their arrival:
// unread until answered, a tip being only a window on its record; those no
// window shows are counted, offered by one folded tip and one tray entry
// that open them again.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <wx/string.h>
#include <wx/weakref.h>
#include <wx/window.h>

struct MessageRecord;
class qTipFrmBase;

/// A request waiting for its window, as the records keep it.
struct HeldRequest {
    wxString type;  ///< one of HeldRequests' k... types
    wxString sender;  ///< the asking colleague
    wxString senderName;
    wxString text;  ///< what its window says
    /// What opening its window again needs (a room, a group, a flag).
    std::vector<std::pair<wxString, wxString>> details;
};

/// The requests in the records (kind RECORD_REQUEST), stored unread as they
/// arrive and read once answered; those no window shows wait, oldest first.
/// GUI thread only.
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
    /// A file offered in a chat: its record says what was offered once the
    /// offer itself is gone (the quit declines it).
    static constexpr const char* kFileOffer = "file-offer";
    /// A request whose window cannot be made again from the records (a video
    /// room, an audio conference): its text opens in a tip of its own.
    static constexpr const char* kNotice = "notice";
    /// The key of the folded tip and of the tray entry.
    static constexpr const char* kKey = "held-requests";
    /// The windows one opening opens at most; the rest wait for the next.
    static constexpr size_t kOpenedAtOnce = 8;

    /// Stores `request` unread and counts it; the folded tip and the tray
    /// entry say how many wait. The same request while it waits is kept
    /// once. Its record's id; 0 when it could not be stored.
    int64_t Record(const HeldRequest& request);
    /// Record, then false when nothing was stored.
    bool Hold(const HeldRequest& request) { return Record(request) != 0; }
    /// A request as it arrives: stored first, then, unless the client quits
    /// or the peer tips' bound says no (see qTipFrmManager::MayOpenPeerTip,
    /// `what` names it in the log), `makeTip`'s tip opens as the window on
    /// its record; otherwise it waits behind the folded tip. A request whose
    /// record a window shows already opens nothing more. False when it was
    /// neither stored nor shown.
    bool Arrive(const HeldRequest& request, const wxString& what, const std::function<qTipFrmBase*()>& makeTip);
    /// Starts `tip` as the window on the record `id` of `peer`, counted
    /// against `peer` (see TrackPeerTip): closed or answered it reads the
    /// request; its time running out leaves the request waiting.
    void StartTip(qTipFrmBase* tip, const wxString& peer, int64_t id);
    /// The record `id` is shown by `window` (that answers it) while it lives:
    /// not waiting meanwhile.
    void Shown(int64_t id, wxWindow* window);
    /// The request of record `id` of `peer` was answered: read. Nothing
    /// while the client quits (its window goes, the request waits).
    void Answered(const wxString& peer, int64_t id);
    /// The window on record `id` went unanswered: the request waits again.
    void WaitAgain(int64_t id);
    /// Opens the oldest waiting requests in their windows again, up to
    /// kOpenedAtOnce; the number opened. A tip reads its request once
    /// answered; a group's window reads it as it opens.
    size_t OpenWaiting();
    /// The requests in the records that no window shows.
    size_t CountWaiting() const;
    /// Shows the count in the folded tip and the tray entry, or takes both
    /// away when none waits.
    void Refresh();

private:
    HeldRequests() = default;
    /// Refresh once the GUI thread's queued work is done.
    void QueueRefresh();

    /// Drops the windows gone without a word (the quit, a sign-out).
    void ForgetGoneWindows();
    /// Opens the window of a held request; false when another window answers it already.
    bool Open(const MessageRecord& record);

    bool m_refreshQueued = false;
    bool m_unstoredTold = false;  // the log said a request could not be kept
    std::map<int64_t, wxWeakRef<wxWindow>> m_shown;  // records a window shows, by id
};
