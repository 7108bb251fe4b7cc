// Feeds raw bytes to the facade's readers: as a receiver list (kind 3) and as
// a remote start's room description, and as a host's receiver list through
// the receiver XML. Nothing may crash or leak; every user read carries the
// server name once, after its node; names and types come back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <wx/init.h>

#include "ChatRoomPeople.h"
#include "ReceiverList.h"
#include "wxXml2.h"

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

    // As a receiver list: the XML holds one user element per entry, values intact.
    // (XML itself cannot carry control characters or U+FFFE/U+FFFF in a value.)
    const std::vector<ReceiverEntry> entries = ParseReceiverList(text);
    bool representable = true;
    for (wxUniChar c : text)
        if (c.GetValue() < 0x20 || c.GetValue() == 0xFFFE || c.GetValue() == 0xFFFF) representable = false;
    wxXml2Document doc;
    if (!doc.LoadFromString(BuildReceiverXml(text))) std::abort();
    size_t i = 0;
    for (wxXml2Node user = doc.GetRoot().GetFirstChildElement(); user; user = user.GetNextElement(), ++i) {
        if (i >= entries.size()) std::abort();
        if (representable &&
            (user.GetPropVal("username") != entries[i].name || user.GetPropVal("type") != entries[i].type))
            std::abort();
    }
    if (i != entries.size()) std::abort();
    ReadReceivers(BuildReceiverXml(text), "example.org", &people);
    return 0;
}
