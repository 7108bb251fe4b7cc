// Feeds raw bytes to the message-XML reader without a display: the checks
// made before parsing, the list of pictures to fetch, and the import of
// "animation" and "text" elements into a rich-text buffer.
#include <cstddef>
#include <cstdint>

#include <wx/init.h>
#include <wx/log.h>
#include <wx/sstream.h>

#include "DaxRichText.h"
#include "wxKespRichTextXMLHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static wxInitializer init;
    static wxLogNull quiet;
    const wxString xml = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    if (!DaxRichText::IsAcceptableMessage(xml)) return 0;
    const wxArrayString md5s = DaxRichText::ListFaceMd5s(xml);
    (void)md5s;
    wxRichTextBuffer buffer;
    wxKespRichTextXMLHandler handler;
    wxStringInputStream in(xml);
    handler.LoadFile(&buffer, in);
    return 0;
}
