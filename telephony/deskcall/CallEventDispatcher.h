#pragma once
// What the service's call messages mean: each event code becomes a call
// state of a session's parties or a line state of numbers.
#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/string.h>

class CallEventDispatcher {
public:
    virtual ~CallEventDispatcher() = default;

    /// One kind-0 call message: its 136-byte body and trailing text.
    virtual void OnCallMessage(const uint8_t* body, const std::string& trailing);
    virtual void OnKindOneMessage(const uint8_t*, const std::string&) {}
    /// A notification with text; no handler is registered, so it has no effect.
    virtual void OnRpcNotification(uint32_t, const char*, size_t) {}

    /// Line states a call message reports.
    enum LineState { kLineIdle = 0, kLineBusy = 1 };

protected:
    CallEventDispatcher() = default;
    /// The parties of `numbers` in `session` reached `state` (a state text).
    virtual void OnCallState(const std::string&, const std::string&, const wxString&) {}
    /// The lines of `numbers` became idle or busy.
    virtual void OnLineState(const std::string&, const std::string&, const std::string&, LineState) {}
};

/// Calls `each` with every non-empty piece of a ";"-separated number list.
template <class Each>
void ForEachNumber(const std::string& list, Each each) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) each(list.substr(start, end - start));
        start = end + 1;
    }
}
