/*
 * Drives one soft phone through a library that a worker thread loads, configures and signs in.
 * Library events and load failures are posted to the GUI thread, where OnPhoneEvent updates the
 * registration, records incoming calls, and answers a waiting video call or notifies the top
 * window. Requests from windows are reported to the watcher, then go to the library if one is
 * loaded. The worker writes only m_library, guarded by m_libraryLock; its users work on a
 * shared_ptr copy.
 */
#include "bmPhoneControlCenter.h"

#include <wx/app.h>
#include <wx/clntdata.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "DaxUserSimpleInfo.h"
#include "DefaultInterceptorContext.h"
#include "FoundationFiles.h"
#include "InterceptorHelper.h"
#include "PhoneLibrary.h"
#include "PhoneRecordStore.h"
#include "SystemConfigManage.h"
#include "TopFrameEventTypes.h"

namespace {
std::unique_ptr<bmPhoneControlCenter> s_centre;

// Event codes of the phone API.
constexpr int kRegistered = 1;
constexpr int kRegisterFailed = 2;
constexpr int kIncoming = 4;
constexpr int kUnregistered = 20;

/// The library's callback, on its receiver thread: the event goes on to the
/// GUI thread; the text is copied, it is valid only during the call.
void OnLibraryEvent(int code, const char* text) {
    if (!wxTheApp) return;
    const std::string copy = text ? text : "";
    wxTheApp->CallAfter([code, copy] {
        // The centre is looked up when the call runs, not captured, since it may be gone by then.
        if (s_centre) s_centre->OnPhoneEvent(code, wxString::FromUTF8(copy.c_str()));
    });
}

/// Lets observers of the "CallEvent" hook see a call step; they only watch.
void RaiseCallEvent(const wxString& action, int code, const wxString& text, const char* utf8Text) {
    auto* context = new DefaultInterceptorContext;
    context->SetAction(action);
    context->SetIParam(code);
    context->SetStrParam(text);
    context->SetPtrParam(const_cast<char*>(utf8Text));
    InterceptorHelper::execute("CallEvent", context);
}

/// Numbers travel inside the softphone's "/"-separated command text: no
/// separators, no control characters, nothing long.
bool IsDialable(const wxString& number) {
    // 64 characters still pass, 65 do not. MakeVideoCall applies the same test to a host.
    if (number.empty() || number.length() > 64) return false;
    for (const wxUniChar c : number)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    return true;
}
}  // namespace

bmPhoneControlCenter* bmPhoneControlCenter::GetInstance() {
    // Created on first use; the posted callbacks test s_centre themselves and so never create one.
    if (!s_centre) s_centre.reset(new bmPhoneControlCenter);
    return s_centre.get();
}

bmPhoneControlCenter::~bmPhoneControlCenter() {
    // Destroying a std::thread that is still joinable would terminate the program.
    if (m_worker.joinable()) m_worker.join();
}

wxString bmPhoneControlCenter::GetLibraryPath() const {
    if (!m_libraryPath.empty()) return m_libraryPath;
    return wxFileName(daxfoundation::GetInstallFolder(), "libcallapi.so").GetFullPath();
}

std::shared_ptr<PhoneLibrary> bmPhoneControlCenter::Library() const {
    // The copy made under the lock keeps the library alive for the caller even if Shutdown empties
    // m_library meanwhile.
    std::lock_guard<std::mutex> lock(m_libraryLock);
    return m_library;
}

bool bmPhoneControlCenter::IsLoaded() const {
    return Library() != nullptr;
}

// The panel, the account name and the load are independent steps, so repeated calls are fine: one
// may build the panel without a number and a later one start the load. The load waits for both a
// number and a configured voice server.
void bmPhoneControlCenter::StartUp(wxWindow* parent, const wxString& user, const wxString& number) {
    if (parent && !m_panel) {
        m_panel = new SoftPhonePanel(parent, this);
        m_panel->SetSize(parent->GetClientSize());
    }
    if (!user.empty()) m_number = user;
    if (m_loadStarted || number.empty()) return;
    const VoiceConfig voice = SystemConfigManage::GetInstance()->GetVoiceConfig();
    if (!voice.IsConfigured()) return;
    // Set before the thread starts, so that no second call assigns to a running m_worker, which
    // would terminate the program.
    m_loadStarted = true;
    m_loadError.clear();
    m_worker = std::thread(&bmPhoneControlCenter::LoadOnWorker, this, GetLibraryPath(),
                           std::string(voice.host.utf8_str()), voice.port, std::string(number.utf8_str()),
                           std::string(voice.password.utf8_str()));
}

void bmPhoneControlCenter::LoadOnWorker(const wxString& path, const std::string& host, int port,
                                        const std::string& user, const std::string& password) {
    wxString error;
    std::shared_ptr<PhoneLibrary> library = PhoneLibrary::Load(path, &error);
    if (!library) {
        // Posted rather than called, because OnLoadFailed joins this very thread.
        if (wxTheApp) wxTheApp->CallAfter([error] {
            if (s_centre) s_centre->OnLoadFailed(error);
        });
        return;
    }
    // Registered before signing in, so that the outcome of Login finds its callback in place.
    library->RegCallEvent(&OnLibraryEvent);
    {
        // Published before InitPhone, so GUI calls can already reach the library during its wait;
        // the lock is held for the assignment only.
        std::lock_guard<std::mutex> lock(m_libraryLock);
        m_library = library;
    }
    library->SetPhoneServer(host.c_str(), nullptr, port);
    library->SetUserName(user.c_str());
    library->SetUserNumeber(password.c_str());  // the softphone takes it as the registrar password
    library->InitPhone();                       // waits a second for the softphone
    library->Login();
}

void bmPhoneControlCenter::OnLoadFailed(const wxString& error) {
    m_loadError = error;
    // The worker returns right after posting the failure, so this wait is short; a finished thread
    // must still be joined before m_worker can be assigned again.
    if (m_worker.joinable()) m_worker.join();
    m_loadStarted = false;  // a later start may find the library
    wxLogWarning("soft phone: %s", error);
    wxMessageBox(_("The soft phone cannot start: its phone library is missing or damaged."), _("Message:"),
                 wxOK | wxCENTRE, nullptr);
}

void bmPhoneControlCenter::NoteRequest(const wxString& request) {
    if (m_requestWatcher) m_requestWatcher(request);
}

int bmPhoneControlCenter::GetCallState() const {
    const std::shared_ptr<PhoneLibrary> library = Library();
    // The library's own state wins; m_callState counts only while none is loaded.
    return library ? library->GetCallState() : m_callState;
}

int bmPhoneControlCenter::GetCallSessionType() const {
    const std::shared_ptr<PhoneLibrary> library = Library();
    return library ? library->GetCallType() : m_sessionType;
}

bool bmPhoneControlCenter::OnCallDial(wxCommandEvent& event) {
    wxString number = event.GetString();
    // A number in the client object overrides the event's string.
    if (const auto* data = dynamic_cast<wxStringClientData*>(event.GetClientObject())) number = data->GetData();
    // Refused before anything is noted, recorded or announced, so a rejected number leaves no
    // trace in the call records.
    if (GetCallState() != CALL_NONE || !IsDialable(number)) return false;
    m_dialled = number;
    NoteRequest("dial " + number);
    PhoneRecordStore::Add(PhoneCallRecord::Outgoing, number);
    RaiseCallEvent("outcalling", 0, number, nullptr);
    if (const std::shared_ptr<PhoneLibrary> library = Library()) library->MakeCall(number.utf8_str());
    RefreshPanel();
    return true;
}

bool bmPhoneControlCenter::CallUser(const wxString& jid) {
    wxCommandEvent dial(wxEVT_NULL, 0);
    // An unknown number comes out empty here, and IsDialable then refuses it.
    dial.SetString(GetUserSimpleInfo(jid).GetVoipPhone());
    if (OnCallDial(dial)) return true;
    wxLogWarning("voice call to %s not placed: no VoIP number or the phone is busy", jid);
    return false;
}

void bmPhoneControlCenter::OnCallHangUp(wxCommandEvent&) {
    m_callState = CALL_NONE;
    NoteRequest("hangup");
    if (const std::shared_ptr<PhoneLibrary> library = Library()) library->ClearCall();
    RefreshPanel();
}

bool bmPhoneControlCenter::MakeVideoCall(const wxString& number, const wxString& host, int localWindow,
                                         int remoteWindow) {
    // An empty host is allowed and means a call without a peer address; a given one must pass the
    // same test as the number.
    if (GetCallState() != CALL_NONE || !IsDialable(number) || (!host.empty() && !IsDialable(host))) return false;
    m_dialled = number;
    NoteRequest(host.empty() ? "video " + number : "video " + number + " " + host);
    PhoneRecordStore::Add(PhoneCallRecord::Outgoing, number);
    RaiseCallEvent("outcalling", 0, number, nullptr);
    if (const std::shared_ptr<PhoneLibrary> library = Library())
        library->MakeCallExVideo(number.utf8_str(), host.utf8_str(), localWindow, remoteWindow);
    RefreshPanel();
    return true;
}

void bmPhoneControlCenter::AnswerVideoCall(int localWindow, int remoteWindow) {
    // Stored even when the phone rings already, as TakeVideoCall reads the window ids from here.
    // Otherwise the next incoming event picks them up.
    m_videoAnswer = {true, localWindow, remoteWindow};
    if (GetCallState() == CALL_RINGING) TakeVideoCall();
}

void bmPhoneControlCenter::TakeVideoCall() {
    const VideoAnswer answer = m_videoAnswer;
    // Cleared before answering, so one request answers one call and a later call is not sent to
    // the same windows.
    m_videoAnswer = VideoAnswer();
    NoteRequest("video-take");
    if (const std::shared_ptr<PhoneLibrary> library = Library()) {
        library->TakeCall();
        library->StartVideo(answer.local, answer.remote);
    }
    RefreshPanel();
}

void bmPhoneControlCenter::OnP2PHangUp() {
    // Also ends a wait for a call that has not rung yet; otherwise the next incoming call would be
    // answered into a closed window.
    m_videoAnswer = VideoAnswer();
    m_callState = CALL_NONE;
    NoteRequest("p2p-hangup");
    if (const std::shared_ptr<PhoneLibrary> library = Library()) library->HangUp_P2pCall();
}

void bmPhoneControlCenter::TakeCall() {
    NoteRequest("take");
    if (const std::shared_ptr<PhoneLibrary> library = Library()) library->TakeCall();
    RefreshPanel();
}

void bmPhoneControlCenter::ToggleHold() {
    const int state = GetCallState();
    // Only these two states toggle: talking (4) sends HoldCall(1), held (6) sends HoldCall(0), and
    // idle or ringing does nothing.
    if (state != CALL_TALKING && state != CALL_HELD) return;
    const bool hold = state == CALL_TALKING;
    NoteRequest(hold ? "hold" : "retrieve");
    if (const std::shared_ptr<PhoneLibrary> library = Library()) library->HoldCall(hold ? 1 : 0);
}

void bmPhoneControlCenter::OnPhoneEvent(int code, const wxString& text) {
    // A named buffer, because observers receive a bare pointer into it that must last through
    // RaiseCallEvent.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // Raised ahead of the switch, so observers also see codes that are not handled below.
    RaiseCallEvent("CallEvent", code, wxEmptyString, utf8.data());
    switch (code) {
        case kRegistered:
            m_registerEvent = REGISTERED;
            break;
        case kRegisterFailed:
        case kUnregistered:
            m_registerEvent = 0;
            break;
        case kIncoming:
            PhoneRecordStore::Add(PhoneCallRecord::Incoming, text);
            if (m_videoAnswer.awaiting) {
                TakeVideoCall();  // the video call window waits for it
                // The top window is not told of a call already answered, and TakeVideoCall has
                // refreshed the panel.
                return;
            }
            if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr) {
                wxCommandEvent coming(talEVT_PHONE_COMING, 0);
                coming.SetString(text);
                // Queued as a copy, so the top window handles it after this method has returned.
                top->GetEventHandler()->AddPendingEvent(coming);
            }
            break;
        default:
            break;
    }
    RefreshPanel();
}

void bmPhoneControlCenter::RefreshPanel() {
    // m_panel is a weak reference and reads null once wx has destroyed the panel.
    if (m_panel) m_panel->ShowState(m_registerEvent == REGISTERED, GetCallState());
}

void bmPhoneControlCenter::Shutdown() {
    // Joined first: a worker still loading could otherwise set m_library after it was emptied
    // below.
    if (m_worker.joinable()) m_worker.join();
    std::shared_ptr<PhoneLibrary> library;
    {
        std::lock_guard<std::mutex> lock(m_libraryLock);
        // Only the swap needs the lock; from here on Library() gives null and new requests skip
        // the library during the slower sign-out.
        library.swap(m_library);
    }
    if (library) {
        if (library->GetCallState() != CALL_NONE) library->ClearCall();
        // Callbacks end before Logout, so signing out raises no further events here.
        library->UnRegCallEvent();
        library->Logout();  // the softphone ends with its channel
    }
    library.reset();
    // Lets a later StartUp load the library again.
    m_loadStarted = false;
    m_registerEvent = 0;
    m_callState = CALL_NONE;
    RefreshPanel();
}
