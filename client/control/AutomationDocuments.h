#pragma once
// The small XML documents that automation callers pass as text: rooms,
// messages, window commands, proxy settings and message types, read into
// plain records. The readers never fail loudly: a document that does not fit
// yields nothing (or false), and items that do not fit are passed over.
#include <utility>
#include <vector>

#include <wx/string.h>

namespace talvix::automation {

struct RoomItem {
    long type = 0;  ///< 1, 3 or 5
    wxString id;    ///< never empty
    wxString extra;
};

struct MessageItem {
    long roomType = 1;  ///< 1 to a user, 5 to a room
    wxString userId;
    wxString roomId;
    wxString body;
    wxString extra;
};

struct WindowCommand {
    wxString owner;   ///< the room of a chat window; empty for the main window
    wxString method;  ///< "minize", "maxize", "move" or "size"
    std::vector<std::pair<wxString, wxString>> params;  ///< in document order; names may repeat
};

/// What a proxy document asks for.
struct ProxyDocument {
    long type = 0;  ///< 1 SOCKS5, 4 HTTP, anything else: no proxy
    wxString address;
    wxString port;
    wxString userName;
    wxString password;
};

struct MessageTypeItem {
    wxString id;
    wxString label;
};

/// The leading decimal number of `text` as the C library reads base 10
/// (leading blanks and a sign allowed), kept within 32 bits; 0 without digits.
long ReadLeadingDecimal(const wxString& text);

/// The most rooms one document may name: each opens a window.
constexpr size_t kMaxRoomsPerDocument = 500;

/// Appends the rooms of a "rooms" document to `rooms`. A document naming more
/// than kMaxRoomsPerDocument rooms is refused whole: false, nothing appended.
bool ReadRoomsDocument(const wxString& text, std::vector<RoomItem>* rooms);
/// Appends the messages of a "messages" document to `messages`.
void ReadMessagesDocument(const wxString& text, std::vector<MessageItem>* messages);
/// A chat window's command ("room" root). `command` is written only on success.
bool ReadChatWindowCommand(const wxString& text, WindowCommand* command);
/// The main window's command ("mainwin" root). `command` is written only on success.
bool ReadMainWindowCommand(const wxString& text, WindowCommand* command);
/// The settings of a "proxy" document; false when the text is no such document.
bool ReadProxyDocument(const wxString& text, ProxyDocument* proxy);
/// Applies a proxy document to the IM core's settings: true when applied.
bool ApplyProxyDocument(const wxString& text);
/// The message types of a "messagetype" document, appended to `types`; false
/// when the text is no such document.
bool ReadMessageTypeDocument(const wxString& text, std::vector<MessageTypeItem>* types);

}  // namespace talvix::automation
