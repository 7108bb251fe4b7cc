// Phone control centre: registers, event mapping and state reporting.
#include "bmPhoneControlCenter.h"

#include "VideoSignalling.h"
#include "wxPhoneCallEvent.h"

#include <cstdio>

bmPhoneControlCenter& bmPhoneControlCenter::Instance()
{
    static bmPhoneControlCenter centre;
    return centre;
}

void bmPhoneControlCenter::SetEventCallback(PhoneEventCallback cb)
{
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_eventCallback = std::move(cb);
}

void bmPhoneControlCenter::SetStateCallback(PhoneStateCallback cb)
{
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_stateCallback = std::move(cb);
}

void bmPhoneControlCenter::SendEvent(int code, const char* text)
{
    PhoneEventCallback cb;
    {
        std::lock_guard<std::mutex> guard(m_callbackLock);
        cb = m_eventCallback;
    }
    if (cb)
        cb(code, text);
}

void bmPhoneControlCenter::SendState(int state)
{
    PhoneStateCallback cb;
    {
        std::lock_guard<std::mutex> guard(m_callbackLock);
        cb = m_stateCallback;
    }
    if (cb)
        cb(state);
}

void bmPhoneControlCenter::ResetRegisters()
{
    m_currentCall = -1;
    m_heldCall = -1;
    m_dtmfCall = -1;
    m_accountId = -1;
    m_busyMarker = -1;
    m_callState = 0;
    m_heldIndicator = 0;
    m_videoIndicator = 0;
    std::lock_guard<std::mutex> guard(m_textLock);
    m_lastNumber.clear();
    m_heldNumber.clear();
}

std::string bmPhoneControlCenter::GetLastNumber() const
{
    std::lock_guard<std::mutex> guard(m_textLock);
    return m_lastNumber;
}

void bmPhoneControlCenter::SetLastNumber(const std::string& number)
{
    std::lock_guard<std::mutex> guard(m_textLock);
    m_lastNumber = number;
}

std::string bmPhoneControlCenter::GetHeldNumber() const
{
    std::lock_guard<std::mutex> guard(m_textLock);
    return m_heldNumber;
}

void bmPhoneControlCenter::SetHeldNumber(const std::string& number)
{
    std::lock_guard<std::mutex> guard(m_textLock);
    m_heldNumber = number;
}

bool bmPhoneControlCenter::OnPhoneEvent(const wxPhoneCallEvent& event)
{
    const int media = GetCallMediaType();
    const auto& posted = event.GetText();
    std::string text;
    if (media != 1 && media != 3 && posted)
        text = *posted;
    const int code = event.GetCode();
    switch (code) {
    case 0:
    case 3:
        SendEvent(0, text.c_str());
        return true;
    case 1: case 2: case 4: case 7: case 8: case 15: case 21: case 22: case 23: case 27:
        SendEvent(code, text.c_str());
        return true;
    case 5:
    case 13:
        SendEvent(13, text.c_str());
        return true;
    case 6:
    case 14:
        SendEvent(14, text.c_str());
        return true;
    case 11:
        SendEvent(11, nullptr);
        return true;
    case 12:
        if (!text.empty())
            SendEvent(12, text.c_str());
        return true;
    case 26:
        std::fputs("wxPhoneCallEvent::Sipagent_Init_SUCCESS\n", stderr);
        SendEvent(26, nullptr);
        return true;
    case 28: case 29: case 30: case 31:
        SendEvent(code, posted ? posted->c_str() : "");
        return true;
    case 16:
    case 17:
        return true;
    default:
        return PhoneEventHandler::OnPhoneEvent(event);
    }
}

void PostPhoneEvent(int code, const char* text)
{
    if (!text)
        return;
    wxPhoneCallEvent event(code, std::string(text));
    bmPhoneControlCenter::Instance().OnPhoneEvent(event);
}

void SetCallState(int state)
{
    auto& centre = bmPhoneControlCenter::Instance();
    centre.m_callState = state;
    centre.SendState(state);
}
