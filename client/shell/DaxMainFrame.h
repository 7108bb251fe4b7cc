#pragma once
// The hidden top-level frame with which the client starts.
#include <memory>
#include <vector>

#include <wx/frame.h>

namespace talvix::shell {
class DesktopNotifier;
}

class DAXCframe;
class PresenceNotices;
class JabberEvent;
class JabberMessageEvent;
class JabberSimpleEvent;
class HtmlCallFuncEvent;
class MessageBean;

/// The application's hidden top window: it creates, places and shows the
/// main window, puts up the tray icon, receives the IM events the client
/// handles globally and forwards the user-activity notice to its registered
/// windows. The host constructs it; the shut-down chain closes it last.
class DaxMainFrame : public wxFrame {
public:
    explicit DaxMainFrame(wxWindow* parent);
    ~DaxMainFrame() override;

    /// The one top frame of the process, or null.
    static DaxMainFrame* GetTopFrame();

    DAXCframe* GetMainFrame() const { return m_mainFrame; }

    /// Appends `window` to the list (twice registered, twice listed).
    void Register(wxWindow* window);
    /// Removes the first entry of `window`; an unknown window is ignored.
    void UnRigister(wxWindow* window);
    size_t GetRegisteredCount() const { return m_windows.size(); }

    void OnUserChangeStatus(wxCommandEvent& event);
    void OnCheckNoUpdate(wxCommandEvent& event);
    void InitLocalePo();
    void OnHistorySavingChange(JabberEvent& event);

    // Messages, SMS and presence notices.
    void OnReceiveMsg(JabberMessageEvent& event);
    /// Hands a message to the chat windows and plays its sound; the user's own are ignored.
    void DoMessageComing(MessageBean& bean);
    void OnReceiveSms(JabberMessageEvent& event);
    void OnReceivePresence(JabberSimpleEvent& event);
    /// The contacts' presence notices (the quit stops them).
    PresenceNotices& GetPresenceNotices() { return *m_presenceNotices; }

    // Web applications, page functions and secretary queries.
    void OnWebApp(JabberEvent& event);
    void OnHtmlFunction(HtmlCallFuncEvent& event);
    void OnSecretaryQueryCome(JabberEvent& event);

    // Phone, audio-conference, video and assistance requests.
    void OnPhoneComing(wxCommandEvent& event);
    void OnP2PAudioRequest(wxCommandEvent& event);
    void OnVideoSelectCome(wxCommandEvent& event);
    void OnAudioRoomCreate(wxCommandEvent& event);
    void OnAudioRoomInvite(wxCommandEvent& event);
    void OnAudioRoomRecall(wxCommandEvent& event);
    void OnAudioStateCome(wxCommandEvent& event);
    void OnAssistnceRequest(wxCommandEvent& event);

    // Net-fax results, history views, lectures and user lists.
    void OnNetFaxResultCome(JabberEvent& event);
    void OnHistoryFrameShow(JabberEvent& event);
    void OnShowSelectHistoryMsg(wxCommandEvent& event);
    void OnAudienceCome(JabberEvent& event);
    void OnParseComplete(JabberEvent& event);

private:
    void SetUpTrayIcon();
    void RegisterGlobalEvents();
    /// The box of a failed audio-conference request of the own user.
    void ShowConferenceError(const class AudioData& data, bool withRefusals);

    DAXCframe* m_mainFrame = nullptr;
    std::unique_ptr<talvix::shell::DesktopNotifier> m_notifier;
    std::unique_ptr<PresenceNotices> m_presenceNotices;  // the tray's notices without a tray host
    std::vector<wxWindow*> m_windows;  // not owned
    bool m_messageSoundQueued = false;  // a message sound was asked for in this batch
};
