#pragma once
/// Base of the receivers of posted phone events.

class wxPhoneCallEvent;

/// Receives posted phone events; the base answers false (not handled).
class PhoneEventHandler {
public:
    virtual ~PhoneEventHandler() = default;
    virtual bool OnPhoneEvent(const wxPhoneCallEvent& event);
};
