#pragma once
// The hidden top-level frame with which the client starts.
#include <vector>

#include <wx/frame.h>

class DAXCframe;
class JabberEvent;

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

    // Handlers of the global IM events; each is filled by the work that owns it.
    void OnWebApp(JabberEvent& event);
    void OnReceiveMsg(JabberEvent& event);
    void OnReceiveSms(JabberEvent& event);
    void OnReceivePresence(JabberEvent& event);
    void OnP2PAudioRequest(wxCommandEvent& event);
    void OnPhoneComing(wxCommandEvent& event);
    void OnVideoSelectCome(wxCommandEvent& event);
    void OnAudioRoomCreate(wxCommandEvent& event);
    void OnAudioRoomInvite(wxCommandEvent& event);
    void OnAssistnceRequest(wxCommandEvent& event);
    void OnAudioStateCome(wxCommandEvent& event);
    void OnAudioRoomRecall(wxCommandEvent& event);
    void OnHtmlFunction(wxCommandEvent& event);
    void OnShowSelectHistoryMsg(wxCommandEvent& event);
    void OnSecretaryQueryCome(JabberEvent& event);
    void OnHistoryFrameShow(JabberEvent& event);
    void OnAudienceCome(JabberEvent& event);
    void OnNetFaxResultCome(JabberEvent& event);
    void OnParseComplete(JabberEvent& event);

private:
    void SetUpTrayIcon();

    DAXCframe* m_mainFrame = nullptr;
    std::vector<wxWindow*> m_windows;  // not owned
};
