// Feeds raw bytes as a received offer message: nothing may crash, and a
// name taken from it always becomes a plain file name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CoreLog.h"
#include "DownloadNames.h"
#include "FileOffers.h"
#include "HttpFileTransfer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    chatkernel::SetLogQuiet(true);
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    Dax_xml_StreamInitiation offer;
    if (!offer.ReadOfferMessage(text)) return 0;
    const wxString name = chatkernel::SafeDownloadName(offer.GetFileName());
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != wxString::npos ||
        name.length() > 120)
        abort();
    for (wxUniChar c : name)
        if (c.GetValue() < 0x20) abort();
    talvix::httpfile::OriginOf(offer.GetUrl().utf8_string());
    talvix::httpfile::IsAllowedScheme(offer.GetUrl().utf8_string());
    return 0;
}
