/*
 * Declares three abstract interfaces: one for calls into the client and two for reports out of it.
 * Calls return an HRESULT and hand their answers back through pointers. The tap reports with raw
 * wide-character pointers and int, while the client's event interface carries the same reports, in
 * the same order, with BStr and long. A change to a report in one of the two therefore needs its
 * counterpart in the other.
 */
#pragma once
// The automation interfaces of the client: the methods other programs call,
// the events they receive, and the callbacks of the event tap.
#include "BStr.h"
#include "HResult.h"

namespace comlite {

/// What an automation client may ask of the running client.
class ITalvixClient {
public:
    // The virtual destructor lets an implementation be deleted through this interface. The other
    // methods are pure, so adding one obliges every concrete implementer to define it.
    virtual ~ITalvixClient() = default;
    // Two answers come back: the HRESULT, which is all that Succeeded() looks at, and the separate
    // number in `result`.
    virtual HRESULT Login(const BStr& account, const BStr& password, long mode, long* result) = 0;
    virtual HRESULT Quit(long force, long* result) = 0;
    virtual HRESULT ShowMainFrame(long show) = 0;
    virtual HRESULT SetServer(const BStr& address, long port) = 0;
    // Several rooms travel in one BStr; the interface itself fixes no separator or format, so
    // caller and implementer must agree on it. The same holds for `receivers`, `messages` and
    // `userNames` below.
    virtual HRESULT OpenChat(const BStr& rooms, long* count) = 0;
    virtual HRESULT CloseChat(const BStr& rooms, long* count) = 0;
    virtual HRESULT ControlChatWindow(const BStr& command, long* result) = 0;
    virtual HRESULT SetProxy(const BStr& document) = 0;
    virtual HRESULT ControlMainWindow(const BStr& command, long* result) = 0;
    virtual HRESULT SendMessage(const BStr& messages, long* count) = 0;
    // The answer belongs in `loggedIn`; testing the HRESULT with Succeeded() does not tell signed
    // in from signed out.
    virtual HRESULT IsLoggedIn(long* loggedIn) = 0;
    virtual HRESULT BeginPortal(long kind) = 0;
    virtual HRESULT BeginPortalTo(long kind, const BStr& receivers) = 0;
    virtual HRESULT AddMessageType(const BStr& document, long* count) = 0;
    virtual HRESULT DeleteMessageType(const BStr& uri) = 0;
    // Apart from `unused`, the HRESULT is the only way an answer can come back.
    virtual HRESULT CheckFileExists(const BStr& path, long* unused) = 0;
    // A BStr result has three cases: text, empty text and null. TextOf() turns the last two into
    // the same empty text, so test the optional itself where the difference matters.
    virtual HRESULT GetMyName(BStr* name) = 0;
    virtual HRESULT BeginPortalExFrom(long kind, const BStr& receivers, long check) = 0;
    // `editable` is a bool here and in SendMessageTo; the other numeric arguments of this
    // interface are long, so a value other than 0 and 1 can arrive there.
    virtual HRESULT SendMessageSimple(const BStr& text, bool editable) = 0;
    virtual HRESULT SendMessageTo(const BStr& text, bool editable, const BStr& receivers) = 0;
    virtual HRESULT SendBroadcastTo(const BStr& text, const BStr& receivers) = 0;
    virtual HRESULT ShowMessageHistory(const BStr& sender, const BStr& receiver, const BStr& chatType) = 0;
    virtual HRESULT GetBatchState(const BStr& userNames, BStr* state) = 0;
    /// `control` receives the address of the browser control's object, or
    /// empty text when there is none.
    virtual HRESULT GetBrowserCtrl(const BStr& label, wxString* control) = 0;
    virtual HRESULT GetPasswordMd5(BStr* digest) = 0;
    virtual HRESULT GetRealURL(const BStr& key, BStr* address) = 0;
    virtual HRESULT GetUserName(BStr* userName) = 0;
    virtual HRESULT GetPassword(BStr* password) = 0;
};

/// The event tap's reports. Texts may be null (no text).
class ITalvixCallBack {
public:
    virtual ~ITalvixCallBack() = default;
    // An implementer must test each pointer for null before reading it. No length or ownership
    // comes with the text, so copy whatever has to outlive the call.
    virtual void OnReceiveMsg(int type, const wchar_t* body, const wchar_t* sender) = 0;
    virtual void OnReceivePresence(int type, const wchar_t* show) = 0;
    virtual void OnSessionCreate(int kind, const wchar_t* room) = 0;
    virtual void OnSessionDismiss(const wchar_t* room) = 0;
    virtual void OnMucQuit(const wchar_t* room, const wchar_t* user) = 0;
    virtual void OnMucKick(const wchar_t* room, const wchar_t* user) = 0;
    virtual void OnOutCalling(const wchar_t* text, const wchar_t* number) = 0;
    virtual void OnInComing(const wchar_t* text, const wchar_t* other) = 0;
    // Pure like the named reports, so an implementer has to define the reserved slots too, if only
    // with an empty body.
    virtual void Reserved1(const wchar_t* text, const wchar_t* other) = 0;
    // In this interface the reports without arguments return int and those with arguments return
    // void.
    virtual int OnAssistencesvrDiscon() = 0;
    virtual void OnAssistenceResult(const wchar_t* text) = 0;
    virtual void OnAssistenceConnect(const wchar_t* text) = 0;
    virtual int OnAssistencecltDiscon() = 0;
    virtual void OnAudioRegisterSuccess(const wchar_t* text, const wchar_t* other) = 0;
    virtual void OnAudioRegisterFailure(const wchar_t* text, const wchar_t* other) = 0;
    virtual int OnAudioCallOutSuccess() = 0;
    virtual int OnAudioCallOutSuccTalk() = 0;
    virtual int OnAudioCallOutFailure() = 0;
    virtual int OnAudioHoldSuccess() = 0;
    virtual int Reserved2() = 0;
    virtual int OnAudioGetHoldSuccess() = 0;
    virtual int Reserved3() = 0;
    virtual int OnAudioAnswerSuccess() = 0;
    virtual int Reserved4() = 0;
    virtual void OnTransfer(const wchar_t* text) = 0;
    virtual void OnAudioHangUp(const wchar_t* text, const wchar_t* other) = 0;
    // The three texts share one type, so the compiler does not notice a swapped pair: here the
    // order is text, sender, receiver.
    virtual void OnFileSendSuccess(const wchar_t* text, const wchar_t* sender, const wchar_t* receiver) = 0;
    virtual void OnFileSendFailure(const wchar_t* text, const wchar_t* sender, const wchar_t* receiver) = 0;
    virtual void OnFileRecvSuccess(const wchar_t* text, const wchar_t* sender, const wchar_t* receiver) = 0;
    virtual void OnFileRecvFailure(const wchar_t* text, const wchar_t* sender, const wchar_t* receiver) = 0;
    // Unlike the file reports, the recording reports put `text` last, after the two parties.
    virtual void OnAudioRecordingSuccess(const wchar_t* caller, const wchar_t* called, const wchar_t* text) = 0;
    virtual void OnAudioRecordingFailure(const wchar_t* caller, const wchar_t* called, const wchar_t* text) = 0;
};

/// The events an automation client receives through a connected sink. The
/// tap's reports follow the object's own events; their reserved slots are
/// named after the tap's so that every event has a name of its own.
class ITalvixClientEvent {
public:
    virtual ~ITalvixClientEvent() = default;
    virtual void OnClientClosed(long zero) = 0;
    virtual void OnChatRoomOpened(const BStr& room, long kind) = 0;
    virtual void OnChatRoomClosed(const BStr& room, long kind) = 0;
    // Reserved1 and Reserved2 are slots of this interface's own events; the tap's slots with those
    // names appear below as CallBackReserved1 and CallBackReserved2.
    virtual void Reserved1() = 0;
    virtual void OnActiveLoginSuccess() = 0;
    virtual void OnMessageTypeChanged(const BStr& uri, long typeId, const BStr& label, long deleted) = 0;
    virtual void Reserved2() = 0;
    // From here on the tap's reports are mirrored. To keep their meaning, a null pointer has to
    // become a null BStr and not an empty text.
    virtual void OnReceiveMsg(long type, const BStr& body, const BStr& sender) = 0;
    virtual void OnReceivePresence(long type, const BStr& show) = 0;
    virtual void OnSessionCreate(long kind, const BStr& room) = 0;
    virtual void OnSessionDismiss(const BStr& room) = 0;
    virtual void OnMucQuit(const BStr& room, const BStr& user) = 0;
    virtual void OnMucKick(const BStr& room, const BStr& user) = 0;
    virtual void OnOutCalling(const BStr& text, const BStr& number) = 0;
    virtual void OnInComing(const BStr& text, const BStr& other) = 0;
    virtual void CallBackReserved1(const BStr& text, const BStr& other) = 0;
    // Returns long where the tap's method of the same name and arguments returns int. C++ does not
    // let one class override both, so a class that forwards tap reports to sinks cannot itself
    // inherit the two interfaces.
    virtual long OnAssistencesvrDiscon() = 0;
    virtual void OnAssistenceResult(const BStr& text) = 0;
    virtual void OnAssistenceConnect(const BStr& text) = 0;
    virtual long OnAssistencecltDiscon() = 0;
    virtual void OnAudioRegisterSuccess(const BStr& text, const BStr& other) = 0;
    virtual void OnAudioRegisterFailure(const BStr& text, const BStr& other) = 0;
    // ConnectionPoint::Fire() drops whatever its callable returns, so a caller that fires this way
    // and wants the sinks' numbers must store them inside the callable and decide which one counts
    // when several sinks are connected.
    virtual long OnAudioCallOutSuccess() = 0;
    virtual long OnAudioCallOutSuccTalk() = 0;
    virtual long OnAudioCallOutFailure() = 0;
    virtual long OnAudioHoldSuccess() = 0;
    virtual long CallBackReserved2() = 0;
    virtual long OnAudioGetHoldSuccess() = 0;
    virtual long CallBackReserved3() = 0;
    virtual long OnAudioAnswerSuccess() = 0;
    virtual long CallBackReserved4() = 0;
    virtual void OnTransfer(const BStr& text) = 0;
    virtual void OnAudioHangUp(const BStr& text, const BStr& other) = 0;
    virtual void OnFileSendSuccess(const BStr& text, const BStr& sender, const BStr& receiver) = 0;
    virtual void OnFileSendFailure(const BStr& text, const BStr& sender, const BStr& receiver) = 0;
    virtual void OnFileRecvSuccess(const BStr& text, const BStr& sender, const BStr& receiver) = 0;
    virtual void OnFileRecvFailure(const BStr& text, const BStr& sender, const BStr& receiver) = 0;
    // Same argument order as the tap's recording reports: caller, called, then text.
    virtual void OnAudioRecordingSuccess(const BStr& caller, const BStr& called, const BStr& text) = 0;
    virtual void OnAudioRecordingFailure(const BStr& caller, const BStr& called, const BStr& text) = 0;
};

}  // namespace comlite
