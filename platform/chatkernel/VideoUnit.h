#pragma once
// Video rooms: the server names a new video conference and invites its members.
#include <set>

#include <wx/arrstr.h>
#include <wx/event.h>

class JabberEvent;

/// Sent through the event centre when the server answered a new video room:
/// on success the integer is the number of members invited and the string the
/// room's id; on failure the integer is -1 and the string the server's reason.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_VIDEOROOM_READY, wxCommandEvent);

/// The IM core's video rooms (GUI thread only).
class VideoUnit : public wxEvtHandler {
public:
    static VideoUnit* GetInstance();
    ~VideoUnit() override;

    /// Asks the server for a new video room with `users` (JIDs), the members of
    /// contact groups `groups` and of departments `departments`; `name` may be
    /// empty. Answers the request's id, empty when not signed in or nobody is
    /// named. The answer arrives as cltEVT_VIDEOROOM_READY.
    wxString CreateAutoVideoRoom(const wxArrayString& users, const wxArrayString& groups,
                                 const wxArrayString& departments, const wxString& name);
    /// The request a server would get (for the session's domain).
    static wxString BuildRequest(const wxString& iqId, const wxString& domain, const wxArrayString& users,
                                 const wxArrayString& groups, const wxArrayString& departments, const wxString& name);
    /// The meeting page `pageUrl` for room `roomId` (left out when empty) and
    /// the user part `user`, both URL-encoded and put before any fragment;
    /// empty when `pageUrl` is not http(s).
    static wxString MeetingAddress(const wxString& pageUrl, const wxString& roomId, const wxString& user);

    bool IsWaiting() const { return !m_waiting.empty(); }

private:
    VideoUnit() = default;
    void OnIq(JabberEvent& event);
    void Listen(bool on);

    std::set<wxString> m_waiting;  // request ids
    bool m_listening = false;
};
