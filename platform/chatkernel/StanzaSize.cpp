#include "StanzaSize.h"

#include <algorithm>

#include "ChatConfig.h"
#include "CoreLog.h"
#include "DaxJabberJob.h"
#include "wxXml2.h"

namespace chatkernel {
namespace {
/// The stream reads no element over 4 MiB; a limit beyond it means nothing more.
constexpr size_t kLargestLimit = 4 * 1024 * 1024;
constexpr size_t kSmallestLimit = 4 * 1024;
/// The longest reference the library writes ("&#x10FFFF;" and the named ones are shorter).
constexpr size_t kLongestReference = 12;

size_t Utf8Bytes(wxUniChar c) {
    const wxUint32 v = c.GetValue();
    return v < 0x80 ? 1 : v < 0x800 ? 2 : v < 0x10000 ? 3 : 4;
}
}  // namespace

size_t StanzaLimit() {
    const int configured = GetConfig_Int("server", "StanzaLimit", static_cast<int>(kDefaultStanzaLimit));
    if (configured <= 0) return kDefaultStanzaLimit;
    return std::clamp(static_cast<size_t>(configured), kSmallestLimit, kLargestLimit);
}

size_t ArrivedBytes(const wxString& xml) {
    size_t bytes = 0;
    for (auto it = xml.begin(); it != xml.end(); ++it) {
        if (*it == '&') {
            // A reference stands for one character, which took at least one byte.
            auto end = it;
            size_t length = 0;
            while (end != xml.end() && *end != ';' && length < kLongestReference) ++end, ++length;
            if (end != xml.end() && *end == ';') it = end;
            ++bytes;
            continue;
        }
        bytes += Utf8Bytes(*it);
    }
    return bytes;
}

void RefuseOversizedMessage(const wxString& xml, size_t bytes) {
    // Only the start tag is read: the rest is what is too large.
    wxString head = xml.Left(std::min<size_t>(xml.length(), 8 * 1024)).BeforeFirst('>');
    wxXml2Document doc;
    const bool read = !head.empty() && doc.LoadFromString(head.EndsWith("/") ? head + ">" : head + "></message>");
    const wxXml2Node root = read ? doc.GetRoot() : wxXml2Node();
    const wxString from = root ? root.GetPropVal("from") : wxString();
    const wxString type = root ? root.GetPropVal("type") : wxString();
    const size_t limit = StanzaLimit();
    LogWarning(wxString::Format("message of %zu bytes from %s not taken: the server takes %zu", bytes,
                                from.empty() ? wxString("the server") : from, limit));
    if (from.empty() || type == "error" || type == "groupchat") return;
    wxString reply = "<message type=\"error\" to=\"" + wxXml2Escape(from) + "\"";
    if (const wxString id = root.GetPropVal("id"); !id.empty()) reply << " id=\"" << wxXml2Escape(id) << "\"";
    reply << "><error type=\"modify\"><not-acceptable xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/>"
          << "<text xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\">"
          << wxXml2Escape(wxString::Format("the line is %zu bytes; the recipient's server takes at most %zu", bytes,
                                           limit))
          << "</text></error></message>";
    DaxJabberJob::GetInstance()->StringSend(reply);
}

}  // namespace chatkernel
