#pragma once
/// A posted phone event: id -1, an event code and an optional text.

#include <memory>
#include <optional>
#include <string>

/// The event the SIP callbacks and the control centre post; the text is
/// absent when the event carries none.
class wxPhoneCallEvent {
public:
    wxPhoneCallEvent(int code, std::optional<std::string> text);
    virtual ~wxPhoneCallEvent() = default;

    virtual std::unique_ptr<wxPhoneCallEvent> Clone() const;
    virtual const std::optional<std::string>& GetText() const;
    int GetId() const { return -1; }
    int GetCode() const { return m_code; }

private:
    int m_code;
    std::optional<std::string> m_text;
};
