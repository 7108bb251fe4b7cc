/*
 * Connects the client to its two channels and passes each incoming message to every registered
 * logic object, in the order they were added.
 */
#include "CallLib.h"

#include "CallEventDispatcher.h"
#include "KoltTunnel.h"

// `calls` keeps a plain pointer to this object, which must stay alive while messages are
// delivered.
void CallLib::Attach(CallMsgChannel& calls) {
    m_channel.tunnel().AddChannel(&m_channel);
    m_channel.AddListener(this);
    calls.tunnel().AddChannel(&calls);
    calls.AddListener(this);
}

void CallLib::OnNotification(uint32_t id, const char* text, size_t length) {
    for (CallEventDispatcher* logic : m_logic) logic->OnRpcNotification(id, text, length);
}

void CallLib::OnCallMessageBody(const uint8_t* body, const std::string& trailing) {
    for (CallEventDispatcher* logic : m_logic) logic->OnCallMessage(body, trailing);
}

void CallLib::OnKindOneBody(const uint8_t* body, const std::string& trailing) {
    for (CallEventDispatcher* logic : m_logic) logic->OnKindOneMessage(body, trailing);
}
