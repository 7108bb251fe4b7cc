/*
 * Sizes a window so that the caption drawn by its skin fits inside the requested outer size.
 */
#include "SkinnedWindowSize.h"

#include <algorithm>

#include <wx/toplevel.h>

#include "SkinWindowEngine.h"

namespace daxfoundation {

void SetSkinnedWindowSize(wxTopLevelWindow* window, const wxString& skinName, const wxSize& outer) {
    if (!window) return;
    SkinWindowEngine* engine = SkinWindowEngine::Get();
    const talvix::paint::WindowDesc* desc = engine->FindWindow(skinName);
    if (!desc || !engine->IsAttached(window)) {
        window->SetSize(outer);
        return;
    }
    // With a caption of 24, an outer size of 400 by 300 gives a client area of 400 by 276; the
    // height never drops below 1.
    window->SetClientSize(outer.x, std::max(outer.y - desc->captionHeight, 1));
}

}  // namespace daxfoundation
