#pragma once
// The event bridge of one automation object: turns the IM events it is
// registered for, and the event tap's reports, into calls on every sink
// connected to the object.
#include <wx/event.h>

#include <TalvixInterfaces.h>

class CTalvixClient;

class TalvixClientWXEvtHandler : public wxEvtHandler, public comlite::ITalvixCallBack {
public:
    /// Registers with the event centre; `client` (not owned) outlives the bridge.
    explicit TalvixClientWXEvtHandler(CTalvixClient* client);
    ~TalvixClientWXEvtHandler() override;
    TalvixClientWXEvtHandler(const TalvixClientWXEvtHandler&) = delete;
    TalvixClientWXEvtHandler& operator=(const TalvixClientWXEvtHandler&) = delete;

    void OnReceiveMsg(int type, const wchar_t* body, const wchar_t* sender) override;
    void OnReceivePresence(int type, const wchar_t* show) override;
    void OnSessionCreate(int kind, const wchar_t* room) override;
    void OnSessionDismiss(const wchar_t* room) override;
    void OnMucQuit(const wchar_t* room, const wchar_t* user) override;
    void OnMucKick(const wchar_t* room, const wchar_t* user) override;
    void OnOutCalling(const wchar_t* text, const wchar_t* number) override;
    void OnInComing(const wchar_t* text, const wchar_t* other) override;
    void Reserved1(const wchar_t* text, const wchar_t* other) override;
    int OnAssistencesvrDiscon() override;
    void OnAssistenceResult(const wchar_t* text) override;
    void OnAssistenceConnect(const wchar_t* text) override;
    int OnAssistencecltDiscon() override;
    void OnAudioRegisterSuccess(const wchar_t* text, const wchar_t* other) override;
    void OnAudioRegisterFailure(const wchar_t* text, const wchar_t* other) override;
    int OnAudioCallOutSuccess() override;
    int OnAudioCallOutSuccTalk() override;
    int OnAudioCallOutFailure() override;
    int OnAudioHoldSuccess() override;
    int Reserved2() override;
    int OnAudioGetHoldSuccess() override;
    int Reserved3() override;
    int OnAudioAnswerSuccess() override;
    int Reserved4() override;
    void OnTransfer(const wchar_t* text) override;
    void OnAudioHangUp(const wchar_t* text, const wchar_t* other) override;
    void OnFileSendSuccess(const wchar_t* text, const wchar_t* sender, const wchar_t* receiver) override;
    void OnFileSendFailure(const wchar_t* text, const wchar_t* sender, const wchar_t* receiver) override;
    void OnFileRecvSuccess(const wchar_t* text, const wchar_t* sender, const wchar_t* receiver) override;
    void OnFileRecvFailure(const wchar_t* text, const wchar_t* sender, const wchar_t* receiver) override;
    void OnAudioRecordingSuccess(const wchar_t* caller, const wchar_t* called, const wchar_t* text) override;
    void OnAudioRecordingFailure(const wchar_t* caller, const wchar_t* called, const wchar_t* text) override;

private:
    void OnClientClosed(wxCommandEvent& event);
    void OnActiveLoginSuccess(wxCommandEvent& event);
    void OnChatRoomOpened(wxCommandEvent& event);
    void OnChatRoomClosed(wxCommandEvent& event);
    void OnMessageTypeAdded(wxCommandEvent& event);
    void OnMessageTypeDeleted(wxCommandEvent& event);

    /// Whether the object has a sink to tell.
    bool Listened() const;
    /// Calls `call` on every sink of the object; nothing without an object.
    template <class Call>
    void Fire(Call&& call);

    CTalvixClient* m_client;
};
