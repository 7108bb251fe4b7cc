// Tab titles and stamped addresses from outside text: the cut title is a
// prefix of the title with "..." or the title itself, found with few
// measurements; a stamp never changes where an address leads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "TextEllipsis.h"
#include "TimeStampedUrl.h"
#include "WebUrlChecker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int maxWidth = data[0];
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data + 1), size - 1);

    int measured = 0;
    auto width = [&](const wxString& t) {
        ++measured;
        int w = 0;
        for (wxUniChar c : t) w += c.GetValue() < 128 ? 1 : 3;  // grows with length
        return w;
    };
    for (const wxString& cut : {talvix::controls::CutTitleAtWidth(text, maxWidth, width),
                                talvix::controls::EllipsizeToWidth(text, maxWidth, width)}) {
        if (cut != text && !(cut.EndsWith("...") && text.StartsWith(cut.Left(cut.length() - 3)))) abort();
    }
    if (measured > 200) abort();  // halving, not one measurement per character

    WebOrigin before, after;
    for (auto join : {talvix::panels::StampJoin::kLabel, talvix::panels::StampJoin::kQuery}) {
        const wxString stamped = talvix::panels::AddTimeStamp(text, 1700000000L, join);
        if (WebUrlChecker::Parse(text, &before) && (!WebUrlChecker::Parse(stamped, &after) || !(after == before)))
            abort();
    }
    return 0;
}
