/*
 * Reads the soft phone's registrar, port and password from one XML element and accepts them
 * together or not at all: each value is checked in a local copy, and the caller's config is
 * written only after the last check.
 */
#include "VoiceConfig.h"

#include "wxXml2.h"

namespace {
/// The softphone splits its account text at "/" and ends commands at "\":
/// neither, nor control characters, may appear in a value.
bool IsPlainText(const wxString& text) {
    for (const wxUniChar c : text)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    return true;
}

bool IsHostName(const wxString& host) {
    // The empty test means an element without a registrar is refused, not read as a configuration
    // without a phone.
    if (host.empty() || host.length() > 253) return false;
    for (const wxUniChar c : host) {
        // The colon and brackets admit IPv6 literals such as [::1].
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == ':' || c == '[' || c == ']';
        if (!ok) return false;
    }
    return true;
}
}  // namespace

bool VoiceConfig::FromElement(const wxXml2Node& voice, VoiceConfig* config, wxString* error) {
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    VoiceConfig read;
    read.host = voice.GetPropVal("registrar");
    if (!IsHostName(read.host)) return fail("registrar is no host name or address");
    const wxString port = voice.GetPropVal("port");
    // A missing port keeps the default 5060; a text such as 5060x fails in ToLong.
    if (!port.empty()) {
        long value = 0;
        if (!port.ToLong(&value) || value < 1 || value > 65535) return fail("port out of range");
        read.port = static_cast<int>(value);
    }
    read.password = voice.GetPropVal("password");
    if (read.password.length() > 128 || !IsPlainText(read.password)) return fail("password not usable");
    *config = read;
    return true;
}
