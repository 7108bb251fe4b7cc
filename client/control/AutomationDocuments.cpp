/*
 * Turns the XML text of automation callers into plain records, and writes a proxy document's
 * values to the settings. Most readers go through RootNamed, which wants the exact root name; the
 * message type reader ignores case. Both window commands share ReadWindowCommand and differ in
 * root name and owner. List readers append, so entries the caller already has stay. Numbers are
 * read strictly for the proxy type and leniently elsewhere.
 */
#include "AutomationDocuments.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "ProxyConfig.h"
#include "wxXml2.h"

namespace talvix::automation {
namespace {

// Keeps results alike where `long` has 64 bits and where it has 32: 3000000000 becomes 2147483647
// on both.
long Saturate(long long value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<long>(value);
}

/// The whole text as a decimal number, kept within 32 bits; 0 when any part
/// of it is not.
long ReadWholeDecimal(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const char* begin = utf8.data();
    // strtoll would also take leading white space and a "+": neither is part
    // of a decimal number here.
    const char* digits = *begin == '-' ? begin + 1 : begin;
    // Refuses "+4", a blank before the digits, a lone "-" and the empty text, whose first
    // character is the terminator.
    if (*digits < '0' || *digits > '9') return 0;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    // Anything left after the digits voids the number: "4x" gives 0, where ReadLeadingDecimal
    // gives 4.
    if (end == begin || *end) return 0;
    return Saturate(value);
}

/// The root element of `text` when it loads and is named `name` (exactly).
wxXml2Node RootNamed(wxXml2Document& document, const wxString& text, const wxString& name) {
    // The document belongs to the caller, so it lives as long as the nodes read from it. A failed
    // load and a wrong root name look the same: a null node.
    if (!document.LoadFromString(text)) return wxXml2Node();
    const wxXml2Node root = document.GetRoot();
    return root.IsOk() && root.GetName() == name ? root : wxXml2Node();
}

bool IsElementNamed(const wxXml2Node& node, const wxString& name) {
    return node.GetType() == wxXML_ELEMENT_NODE && node.GetName() == name;
}

bool ReadWindowCommand(const wxString& text, const wxString& rootName, bool needsOwner, WindowCommand* command) {
    wxXml2Document document;
    const wxXml2Node root = RootNamed(document, text, rootName);
    if (!root.IsOk()) return false;
    const wxString owner = needsOwner ? root.GetPropVal("owner") : wxString();
    if (needsOwner && owner.empty()) return false;
    // The command is the root's second child node: the first (the white space
    // after the root's start tag) is passed over whatever it is.
    const wxXml2Node first = root.GetChildren();
    // A method element written directly after the root's start tag is itself the first child, and
    // so is passed over.
    const wxXml2Node method = first.IsOk() ? first.GetNext() : wxXml2Node();
    if (!IsElementNamed(method, "method")) return false;
    const wxString name = method.GetPropVal("name");
    // Compared exactly as spelled here; any other name refuses the document.
    if (name != "minize" && name != "maxize" && name != "move" && name != "size") return false;

    std::vector<std::pair<wxString, wxString>> params;
    for (wxXml2Node p = method.GetFirstChildElement(); p.IsOk(); p = p.GetNextElement())
        if (p.GetName() == "param") params.emplace_back(p.GetPropVal("name"), p.GetPropVal("value"));
    // One fitting entry is enough when a name repeats: "iconize" given as "yes" and again as
    // "true" passes.
    const auto has = [&params](const wxString& wanted, bool (*valueOk)(const wxString&)) {
        for (const auto& [paramName, value] : params)
            if (paramName == wanted && valueOk(value)) return true;
        return false;
    };
    const auto any = [](const wxString&) { return true; };
    const auto boolean = [](const wxString& v) { return v == "true" || v == "false"; };
    // The coordinates only have to be present; their values go to the caller unchecked. "maxize"
    // needs no parameter.
    if ((name == "move" || name == "size") && !(has("x", any) && has("y", any))) return false;
    if (name == "minize" && !has("iconize", boolean)) return false;

    // Written after the last check, so a refused document leaves the caller's record as it was.
    command->owner = owner;
    command->method = name;
    command->params = std::move(params);
    return true;
}

}  // namespace

long ReadLeadingDecimal(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    errno = 0;
    return Saturate(std::strtoll(utf8.data(), nullptr, 10));
}

bool ReadRoomsDocument(const wxString& text, std::vector<RoomItem>* rooms) {
    wxXml2Document document;
    const wxXml2Node root = RootNamed(document, text, "rooms");
    size_t named = 0;
    // Counted before anything is appended, so a refusal leaves `rooms` untouched. The 500th room
    // passes and the 501st refuses, counting also rooms that the next loop would skip.
    for (wxXml2Node room = root.GetFirstChildElement(); room.IsOk(); room = room.GetNextElement())
        if (room.GetName() == "room" && ++named > kMaxRoomsPerDocument) return false;
    for (wxXml2Node room = root.GetFirstChildElement(); room.IsOk(); room = room.GetNextElement()) {
        if (room.GetName() != "room") continue;
        RoomItem item;
        item.type = ReadLeadingDecimal(room.GetPropVal("type"));
        item.id = room.GetPropVal("id");
        item.extra = room.GetPropVal("extra");
        if (item.id.empty()) continue;
        const bool plainId = !item.id.Contains("@");
        // Type 3 takes any id, types 1 and 5 only one without "@": "a@b" stays as type 3 and is
        // dropped as type 1. Other types are dropped.
        if (item.type == 3 || ((item.type == 1 || item.type == 5) && plainId)) rooms->push_back(std::move(item));
    }
    return true;
}

void ReadMessagesDocument(const wxString& text, std::vector<MessageItem>* messages) {
    wxXml2Document document;
    const wxXml2Node root = RootNamed(document, text, "messages");
    for (wxXml2Node message = root.GetFirstChildElement(); message.IsOk(); message = message.GetNextElement()) {
        if (message.GetName() != "message") continue;
        MessageItem item;
        // A message without a room type counts as type 1, but one whose type has no digits reads
        // as 0 and is dropped.
        item.roomType = ReadLeadingDecimal(message.GetPropVal("roomtype", "1"));
        item.userId = message.GetPropVal("userid");
        item.roomId = message.GetPropVal("roomid");
        item.body = message.GetPropVal("body");
        item.extra = message.GetPropVal("extra");
        const bool addressed = (!item.userId.empty() && item.roomType == 1) || (!item.roomId.empty() && item.roomType == 5);
        // Both ids are tested, even the one the type does not use: a type 1 message to "u7" is
        // dropped when its room id is "a@b". An empty body is let through.
        if (addressed && !item.userId.Contains("@") && !item.roomId.Contains("@")) messages->push_back(std::move(item));
    }
}

bool ReadChatWindowCommand(const wxString& text, WindowCommand* command) {
    return ReadWindowCommand(text, "room", true, command);
}

bool ReadMainWindowCommand(const wxString& text, WindowCommand* command) {
    // No owner is asked for, and one given on the root is ignored.
    return ReadWindowCommand(text, "mainwin", false, command);
}

bool ReadProxyDocument(const wxString& text, ProxyDocument* proxy) {
    wxXml2Document document;
    const wxXml2Node root = RootNamed(document, text, "proxy");
    if (!root.IsOk()) return false;
    // Filled apart and moved out at the end. A repeated element replaces the earlier one's values,
    // and without a type element the type stays 0, meaning no proxy.
    ProxyDocument read;
    for (wxXml2Node child = root.GetFirstChildElement(); child.IsOk(); child = child.GetNextElement()) {
        const wxString name = child.GetName();
        if (name == "type") {
            read.type = ReadWholeDecimal(child.GetNodeContent());
        } else if (name == "address") {
            read.address = child.GetPropVal("addr");
            read.port = child.GetPropVal("port");
        } else if (name == "auth") {
            read.userName = child.GetPropVal("username");
            read.password = child.GetPropVal("password");
        }
    }
    *proxy = std::move(read);
    return true;
}

bool ApplyProxyDocument(const wxString& text) {
    ProxyDocument proxy;
    if (!ReadProxyDocument(text, &proxy)) return false;
    // Checked before the first setter runs, so an incomplete document changes no setting. User
    // name and password may be empty.
    const bool complete = !proxy.address.empty() && !proxy.port.empty();
    if (proxy.type == 1) {
        if (!complete) return false;
        // The settings number the kinds differently: document type 1 is stored as 2, and type 4
        // further down as 1.
        SetConfig_Proxy(2);
        SetConfig_ProxyServerIP(proxy.address);
        SetConfig_ProxyServerPort(proxy.port);
        SetConfig_ProxyUserName(proxy.userName);
        SetConfig_ProxyPass(proxy.password);
        return true;
    }
    if (proxy.type == 4) {
        if (!complete) return false;
        SetConfig_Proxy(1);
        SetConfig_Http_ProxyServerIP(proxy.address);
        SetConfig_Http_ProxyServerPort(proxy.port);
        SetConfig_Http_ProxyUserName(proxy.userName);
        SetConfig_Http_ProxyPass(proxy.password);
        return true;
    }
    // Any other type, an unreadable one included, switches the proxy off and leaves the stored
    // addresses and names alone.
    SetConfig_Proxy(0);
    return true;
}

bool ReadMessageTypeDocument(const wxString& text, std::vector<MessageTypeItem>* types) {
    wxXml2Document document;
    if (!document.LoadFromString(text)) return false;
    const wxXml2Node root = document.GetRoot();
    if (!root.IsOk() || !root.GetName().IsSameAs("messagetype", false)) return false;
    // The list runs while the nodes are "message" elements: white space between
    // them ends it, as the format has always behaved.
    for (wxXml2Node node = root.GetChildren(); node.IsOk() && node.GetName().IsSameAs("message", false);
         node = node.GetNext()) {
        MessageTypeItem item{node.GetPropVal("id"), node.GetPropVal("label")};
        // An item lacking its id or label is skipped without ending the list; a list with no
        // usable item still answers true.
        if (!item.id.empty() && !item.label.empty()) types->push_back(std::move(item));
    }
    return true;
}

}  // namespace talvix::automation
