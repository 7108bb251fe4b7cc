#include "webAppManager.h"

#include <algorithm>
#include <memory>

#include <wx/app.h>
#include <wx/display.h>

#include "CoreLog.h"
#include "HtmlDialog.h"
#include "HtmlFrame.h"
#include "HtmlTipBox.h"
#include "WebUrlChecker.h"

namespace {

/// The size kept within the display; sizes given as zero, negative or
/// absurd fall back to a usable window.
wxSize WebAppSize(int width, int height) {
    const wxSize display = wxGetDisplaySize();
    const auto fit = [](int wanted, int fallback, int most) {
        if (wanted <= 0) wanted = fallback;
        return std::max(80, std::min(wanted, std::max(80, most)));
    };
    return wxSize(fit(width, 640, display.x), fit(height, 480, display.y));
}

}  // namespace

webAppManager* webAppManager::GetInstance() {
    static webAppManager instance;
    return &instance;
}

bool webAppManager::ShowWeb(const wxString& kind, const wxString& url, const wxString& title, int width, int height,
                            int delay, wxWindow* tipOwner) {
    // These windows carry the page bridge: web pages only.
    if (!WebUrlChecker::IsWebAddress(url)) {
        chatkernel::LogWarning("web application refused: not an http or https address");
        return false;
    }
    const wxSize size = WebAppSize(width, height);
    if (kind == "frame") {
        auto* frame = new HtmlFrame(nullptr, url);
        frame->SetTitle(title);
        frame->SetSize(size);
        frame->Show();
        return true;
    }
    if (kind == "modal") {
        std::unique_ptr<HtmlDialog> dialog(new HtmlDialog(nullptr, url));
        dialog->SetTitle(title);
        dialog->SetSize(size);
        dialog->ShowModal();
        return true;
    }
    if (kind == "tip") {
        auto* tip = new HtmlTipBox(tipOwner ? tipOwner : wxTheApp->GetTopWindow(), url);
        tip->SetSize(size);
        tip->SetTitle(title);
        tip->SetDelay(delay);
        tip->StartTip();
        return true;
    }
    return false;
}
