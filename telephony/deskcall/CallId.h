#pragma once
// A call as the service names it: session id and call number, each an 8-bit
// text of at most 63 characters in a 64-byte field.
#include <cstring>
#include <string>

struct CallId {
    char sessionId[64] = {};
    char number[64] = {};

    CallId() = default;
    CallId(const std::string& session, const std::string& callNumber) {
        std::strncpy(sessionId, session.c_str(), sizeof sessionId - 1);
        std::strncpy(number, callNumber.c_str(), sizeof number - 1);
    }
};
static_assert(sizeof(CallId) == 128, "a CallId is two 64-byte fields");
