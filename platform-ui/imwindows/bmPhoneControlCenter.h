#pragma once
// The client-side phone control centre: drives the phone API library.
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <wx/event.h>
#include <wx/string.h>
#include <wx/weakref.h>

#include "SoftPhonePanel.h"

class PhoneLibrary;
class wxWindow;

/// The client's soft phone as the windows see it. StartUp loads the phone
/// API library once (which starts the softphone program), hands it the
/// account of the voice configuration and signs in, all on a worker thread;
/// the library's events come back to the GUI thread. Windows dial, answer
/// and hang up through it. GUI thread only, but for the worker it owns.
class bmPhoneControlCenter {
public:
    enum { REGISTERED = 2 };
    enum { CALL_NONE = 0, CALL_CALLING = 1, CALL_RINGING = 2, CALL_TALKING = 4, CALL_HELD = 6 };
    enum { SESSION_NONE = 0, SESSION_AUDIO = 1, SESSION_VIDEO = 2 };

    static bmPhoneControlCenter* GetInstance();
    ~bmPhoneControlCenter();

    /// Starts the phone: the first call loads the library for the SIP user
    /// `number` (the own VoIP number); a call with a parent window builds the
    /// small phone on it once. `user` names the account holder.
    void StartUp(wxWindow* parent, const wxString& user, const wxString& number);
    /// When on, the main panel starts the phone without a window as well.
    bool GetStartSwitch() const { return m_startSwitch; }
    void SetStartSwitch(bool on) { m_startSwitch = on; }

    /// 2 when registered with the phone server.
    int GetRegisterEvent() const { return m_registerEvent; }
    void SetRegisterEvent(int state) { m_registerEvent = state; }
    /// The library's call state once it is loaded: 0 idle, 1 calling,
    /// 2 ringing, 4 talking, 6 held.
    int GetCallState() const;
    void SetCallState(int state) { m_callState = state; }
    /// 2 for a video call being talked, 1 for an audio call, else 0.
    int GetCallSessionType() const;
    void SetCallSessionType(int type) { m_sessionType = type; }
    const wxString& GetNumber() const { return m_number; }
    void SetNumber(const wxString& number) { m_number = number; }
    const wxString& GetDialled() const { return m_dialled; }

    /// Dials the number the event's client object (a wxStringClientData)
    /// holds, else its string; false when a call exists or the number is
    /// empty or holds characters the softphone's commands cannot carry.
    bool OnCallDial(wxCommandEvent& event);
    /// Dials the VoIP number the people store knows for the user `jid`;
    /// false (logged) when none is known or OnCallDial refuses.
    bool CallUser(const wxString& jid);
    void OnCallHangUp(wxCommandEvent& event);
    void OnP2PHangUp();
    /// Places a video call to `number` (peer to peer to `host` when given)
    /// whose pictures go into the two X windows; false as OnCallDial refuses.
    bool MakeVideoCall(const wxString& number, const wxString& host, int localWindow, int remoteWindow);
    /// Answers the video call that rings now, or the next one that rings,
    /// with its pictures in the two X windows.
    void AnswerVideoCall(int localWindow, int remoteWindow);
    bool IsAwaitingVideoCall() const { return m_videoAnswer.awaiting; }
    /// Answers the ringing call.
    void TakeCall();
    /// Holds a talking call, retrieves a held one.
    void ToggleHold();

    /// Hangs up, signs out of the softphone (which ends it) and unloads the
    /// library; waits for a load still running. The phone can start anew.
    void Shutdown();

    // ---- for the shell's checks and tests ----------------------------------------
    /// The library file; by default libcallapi.so in the install folder.
    wxString GetLibraryPath() const;
    void SetLibraryPath(const wxString& path) { m_libraryPath = path; }
    bool IsLoadStarted() const { return m_loadStarted; }
    bool IsLoaded() const;
    /// Why the library could not be loaded; empty when it could.
    const wxString& GetLoadError() const { return m_loadError; }
    SoftPhonePanel* GetPanel() const { return m_panel; }
    /// Hands each dial, answer and hang-up request ("dial <number>",
    /// "video <number> [<host>]", "take", "video-take", "hangup",
    /// "p2p-hangup", "hold", "retrieve") to `watcher` as it is made, with or
    /// without a phone library; an empty watcher ends it. Nothing is kept:
    /// by default no one watches.
    using RequestWatcher = std::function<void(const wxString& request)>;
    void SetRequestWatcher(RequestWatcher watcher) { m_requestWatcher = std::move(watcher); }

    /// An event of the library, on the GUI thread.
    void OnPhoneEvent(int code, const wxString& text);

private:
    bmPhoneControlCenter() = default;
    void NoteRequest(const wxString& request);
    std::shared_ptr<PhoneLibrary> Library() const;
    void LoadOnWorker(const wxString& path, const std::string& host, int port, const std::string& user,
                      const std::string& password);
    void OnLoadFailed(const wxString& error);
    void RefreshPanel();
    void TakeVideoCall();

    struct VideoAnswer {
        bool awaiting = false;
        int local = 0;
        int remote = 0;
    };

    mutable std::mutex m_libraryLock;
    std::shared_ptr<PhoneLibrary> m_library;  // set by the worker, released by Shutdown
    std::thread m_worker;
    wxString m_libraryPath;
    wxString m_loadError;
    bool m_loadStarted = false;
    bool m_startSwitch = false;
    wxWeakRef<SoftPhonePanel> m_panel;  // child of its page; wx destroys it

    RequestWatcher m_requestWatcher;
    int m_registerEvent = 0;
    int m_callState = CALL_NONE;
    int m_sessionType = SESSION_NONE;
    wxString m_number;
    wxString m_dialled;
    VideoAnswer m_videoAnswer;
};
