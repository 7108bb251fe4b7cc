// Feeds raw bytes to the facade's readers: as a receiver list (kind 3) and as
// a remote start's room description. Nothing may crash or leak; every user
// read carries the server name once, after its node.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <wx/init.h>

#include "ChatRoomPeople.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = wxInitialize();
    (void)ready;
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    ChatRoomPeople people;
    if (ReadReceivers(text, "example.org", &people)) {
        for (const wxString& user : people.users)
            if (!user.EndsWith("@example.org")) std::abort();
    } else if (!people.IsEmpty()) {
        std::abort();  // a refused list names nobody
    }
    IsOstrelRoomInfo(text);
    return 0;
}
