// Feeds raw text to every reader of the automation documents (rooms,
// messages, both window commands, proxy, message types). Nothing may crash
// or leak; the readers only read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <wx/init.h>

#include "AutomationDocuments.h"

using namespace talvix::automation;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        wxInitialize();  // stays until the process ends
        return true;
    }();
    (void)ready;
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    std::vector<RoomItem> rooms;
    ReadRoomsDocument(text, &rooms);
    std::vector<MessageItem> messages;
    ReadMessagesDocument(text, &messages);
    WindowCommand command;
    ReadChatWindowCommand(text, &command);
    ReadMainWindowCommand(text, &command);
    ProxyDocument proxy;
    ReadProxyDocument(text, &proxy);
    std::vector<MessageTypeItem> types;
    ReadMessageTypeDocument(text, &types);
    for (const auto& [name, value] : command.params) ReadLeadingDecimal(value);
    return 0;
}
