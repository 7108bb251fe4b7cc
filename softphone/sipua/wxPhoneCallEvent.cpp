// Phone call event.
#include "wxPhoneCallEvent.h"

// Carries an event code and an optional text; Clone copies both into a new event the caller owns.
wxPhoneCallEvent::wxPhoneCallEvent(int code, std::optional<std::string> text)
    : m_code(code), m_text(std::move(text))
{
}

std::unique_ptr<wxPhoneCallEvent> wxPhoneCallEvent::Clone() const
{
    return std::make_unique<wxPhoneCallEvent>(*this);
}

const std::optional<std::string>& wxPhoneCallEvent::GetText() const
{
    return m_text;
}
