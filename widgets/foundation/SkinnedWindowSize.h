#pragma once
// Sizing a top-level window that the skin engine gave a caption of its own.
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxTopLevelWindow;

namespace daxfoundation {

/// Gives `window` the outer size `outer`, the skin's caption (window skin
/// `skinName`) included. The toolkit does not count a skinned caption in
/// SetSize, so the size is set through the client area.
void SetSkinnedWindowSize(wxTopLevelWindow* window, const wxString& skinName, const wxSize& outer);

}  // namespace daxfoundation
