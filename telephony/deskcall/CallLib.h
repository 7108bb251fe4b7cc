/*
 * Turns each command into a request word with text arguments and sends it through one RPC channel.
 * All commands go through a single private helper and return its result. In the other direction
 * the class listens to the RPC and call-message channels and fans out what arrives to the attached
 * logic objects. Attach has to run before anything is received this way.
 */
#pragma once
// The desk-phone client: each command of the service's vocabulary as one
// operation that sends its request line; hands call messages and
// notifications to the logic objects that listen to it.
#include <cstdint>
#include <string>
#include <vector>

#include "CallId.h"
#include "CallMsgChannel.h"
#include "RpcChannel.h"

class CallEventDispatcher;

class CallLib : public RpcNotificationListener, public CallMsgListener {
public:
    // Only a reference is kept, so the channel must outlive this object.
    explicit CallLib(RpcChannel& channel) : m_channel(channel) {}
    ~CallLib() override = default;

    /// Listens to both channels (each is registered with the tunnel already).
    void Attach(CallMsgChannel& calls);
    // The pointer is not owned and there is no removal, so the logic object must stay alive as
    // long as messages can arrive. Adding it twice delivers each message to it twice.
    void AddLogic(CallEventDispatcher* logic) { m_logic.push_back(logic); }
    RpcChannel& Channel() const { return m_channel; }

    using Text = const std::string&;
    // In the commands below, the first argument to Send is the request type and the second is the
    // word the service receives; the spelling of that word is part of the protocol.
    virtual uint32_t login() { return Send(0, "login", {}); }
    virtual uint32_t logout() { return Send(0, "logout", {}); }
    virtual uint32_t nomadLogin(Text a) { return Send(0, "nomadLogin", {a}); }
    virtual uint32_t nomadLogout(Text a) { return Send(0, "nomadLogout", {a}); }
    virtual uint32_t getPhonePrefix() { return Send(1024, "getPhonePrefix", {}); }
    virtual uint32_t setPassword(Text a, Text b) { return Send(0, "setPassword", {a, b}); }
    virtual uint32_t setLockState(Text a) { return Send(0, "setLockState", {a}); }
    virtual uint32_t setQuickDial(Text a) { return Send(0, "setQuickDial", {a}); }
    // Numbers travel as decimal text, so 3 and 10 become "3" and "10".
    virtual uint32_t setReDial(Text a, int first, int second) {
        return Send(1024, "setReDial", {a, std::to_string(first), std::to_string(second)});
    }
    virtual uint32_t setDoNotDisturbState(Text a) { return Send(0, "setDoNotDisturbState", {a}); }
    virtual uint32_t setCampOnState(Text a) { return Send(0, "setCampOnState", {a}); }
    virtual uint32_t setForwardState(Text a, Text b) { return Send(0, "setForwardState", {a, b}); }
    virtual uint32_t setOverflowState(Text a) { return Send(0, "setOverflowState", {a}); }
    virtual uint32_t setAssociate(Text a) { return Send(0, "setAssociate", {a}); }
    virtual uint32_t setSDK(Text a, Text b) { return Send(0, "setSDK", {a, b}); }
    virtual uint32_t startRecord() { return Send(0, "startRecord", {}); }
    virtual uint32_t stopRecord() { return Send(0, "stopRecord", {}); }
    // The three overloads send the same word and differ only in how many arguments follow it.
    virtual uint32_t makeCall(Text number, Text session) { return Send(1024, "makeCall", {number, session}); }
    virtual uint32_t makeCall(Text a, Text b, Text c) { return Send(1024, "makeCall", {a, b, c}); }
    virtual uint32_t makeCall(Text a) { return Send(1024, "makeCall", {a}); }
    // Only the session id is sent; the call number in the CallId is not used. The id is read up to
    // its terminating zero, which the CallId constructor guarantees by leaving the last byte of
    // the field untouched.
    virtual uint32_t takeCall(const CallId& call) { return Send(0, "takeCall", {call.sessionId}); }
    virtual uint32_t transferCall(const CallId& call, Text number) {
        return Send(0, "transferCall", {call.sessionId, number});
    }
    virtual uint32_t takeAndTransferCall(Text a, Text b) { return Send(0, "takeAndTransferCall", {a, b}); }
    virtual uint32_t clearCall(const CallId& call) { return Send(0, "clearCall", {call.sessionId}); }
    virtual uint32_t holdAndMakeNewCall(Text a, Text b) { return Send(1024, "holdAndMakeNewCall", {a, b}); }
    virtual uint32_t holdAndTakeNewCall(Text a, Text b) { return Send(0, "holdAndTakeNewCall", {a, b}); }
    virtual uint32_t makeConference(Text a) { return Send(1024, "makeConference", {a}); }
    // `numbers` goes out as one argument, exactly as given.
    virtual uint32_t conferenceCall(Text session, Text numbers) {
        return Send(0, "conferenceCall", {session, numbers});
    }
    virtual uint32_t addNumberConference(Text a, Text b) { return Send(0, "addNumberConference", {a, b}); }
    virtual uint32_t getConferees(Text a) { return Send(1024, "getConferees", {a}); }
    virtual uint32_t getLastCallCause(Text a) { return Send(1024, "getLastCallCause", {a}); }
    uint32_t getCallHistory(int first, int second) {
        return Send(1024, "getCallHistory", {std::to_string(first), std::to_string(second)});
    }
    uint32_t getPhoneSetProgrammingCapabilities() { return Send(1024, "getPhoneSetProgrammingCapabilities", {}); }

    void OnNotification(uint32_t id, const char* text, size_t length) override;
    // Notifications without text are dropped here and do not reach the logic objects.
    void OnNotification(uint32_t) override {}
    void OnCallMessageBody(const uint8_t* body, const std::string& trailing) override;
    void OnKindOneBody(const uint8_t* body, const std::string& trailing) override;

private:
    // The single way out for all commands, so a change to how requests are sent belongs here. An
    // empty `args` sends the word alone.
    uint32_t Send(uint32_t type, const char* word, const std::vector<std::string>& args) {
        return m_channel.SendRequest(type, word, args);
    }

    RpcChannel& m_channel;
    std::vector<CallEventDispatcher*> m_logic;
};
