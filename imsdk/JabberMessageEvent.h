#pragma once
// The message event: a chat message, an SMS send result and an incoming SMS, by value.
#include <wx/event.h>

#include "MessageBean.h"
#include "SmsBeans.h"

/// Carries its three beans by value; they belong to the event.
class JabberMessageEvent : public wxCommandEvent {
public:
    JabberMessageEvent(wxEventType eventType = wxEVT_NULL, int id = 0) : wxCommandEvent(eventType, id) {}
    JabberMessageEvent(const JabberMessageEvent& other)
        : wxCommandEvent(other), m_bean(other.m_bean), m_smsResult(other.m_smsResult), m_smsMobile(other.m_smsMobile) {}
    ~JabberMessageEvent() override;  // IM core

    MessageBean GetBean() const { return m_bean; }
    /// The bean itself, for listeners that only read it.
    const MessageBean& Bean() const { return m_bean; }
    void SetBean(const MessageBean& bean) { m_bean = bean; }
    SmsResultBean GetSmsResultBean() const { return m_smsResult; }
    void SetSmsResultBean(const SmsResultBean& bean) { m_smsResult = bean; }
    SmsMobileBean GetSmsMobileBean() const { return m_smsMobile; }
    void SetSmsMobileBean(const SmsMobileBean& bean) { m_smsMobile = bean; }

    wxEvent* Clone() const override { return new JabberMessageEvent(*this); }

private:
    MessageBean m_bean;
    SmsResultBean m_smsResult;
    SmsMobileBean m_smsMobile;

    wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(JabberMessageEvent);
};

typedef void (wxEvtHandler::*JabberMessageEventFunction)(JabberMessageEvent&);
#define JabberMessageEventHandler(func) wxEVENT_HANDLER_CAST(JabberMessageEventFunction, func)
