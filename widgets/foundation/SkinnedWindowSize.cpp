#include "SkinnedWindowSize.h"

#include <algorithm>

#include <wx/toplevel.h>

#include "SkinWindowEngine.h"

namespace daxfoundation {

void SetSkinnedWindowSize(wxTopLevelWindow* window, const wxString& skinName, const wxSize& outer) {
    if (!window) return;
    SkinWindowEngine* engine = SkinWindowEngine::Get();
    const talvix::paint::WindowSpec* spec = engine->FindWindow(skinName);
    if (!spec || !engine->IsAttached(window)) {
        window->SetSize(outer);
        return;
    }
    window->SetClientSize(outer.x, std::max(outer.y - spec->captionHeight, 1));
}

}  // namespace daxfoundation
