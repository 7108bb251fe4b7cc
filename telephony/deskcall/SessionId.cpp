/*
 * Formats a fresh libuuid identifier as the braced session id text.
 */
#include "SessionId.h"

#include <cstdio>

#include <uuid/uuid.h>

std::string NewSessionId() {
    static char buffer[64] = "";
    uuid_t id;
    uuid_generate(id);
    // The cast precedes the shift because a first byte of 0x80 or more would not fit a signed int
    // shifted by 24.
    const unsigned long first = (unsigned long)id[0] << 24 | (unsigned long)id[1] << 16 | id[2] << 8 | id[3];
    const unsigned second = id[4] << 8 | id[5];
    const unsigned third = id[6] << 8 | id[7];
    std::snprintf(buffer, sizeof buffer, "{%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}", first, second, third,
                  id[8], id[9], id[10], id[11], id[12], id[13], id[14], id[15]);
    return buffer;
}
