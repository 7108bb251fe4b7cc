// The entry points: each finds the page's browser and acts on it.
#include "webpane.h"

#include <algorithm>
#include <cstring>

#include "WebpaneHost.h"

// C linkage keeps the exported names unmangled, and default visibility exports them even in a
// build that hides symbols.
#define WEBPANE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Turns edges into a size: left 10 and right 110 give width 100. Reversed edges give 0 instead of
// a negative size, and null gives an empty rectangle.
wxRect ToRect(const WebpaneRect* r) {
    return r ? wxRect(r->left, r->top, std::max(0, r->right - r->left), std::max(0, r->bottom - r->top)) : wxRect();
}

// Null when the page is null or has no live host; the callers below then do nothing.
WebpaneBrowser* BrowserOf(void* page) {
    WebpaneHost* host = WebpaneHost::Of(page);
    return host ? host->GetBrowser() : nullptr;
}
}  // namespace

// The host isn't returned: later calls find it again through the page. A style without the visible
// bit leaves it hidden.
WEBPANE_EXPORT int CreateWebpane(void* page, const WebpaneRect* rect, const char* initial, long style,
                                 const char* url) {
    if (!page || !rect) return 0;
    auto* host = new WebpaneHost(static_cast<wxWindow*>(page), ToRect(rect));
    host->Show((style & 0x10000000L) != 0);  // the visible style bit
    // The browser shows "about:blank" from its start; `initial` is for a browser that would not.
    const char* first = url && *url ? url : initial;
    // A null or empty `url` falls back to `initial`; "about:blank" needs no load.
    if (first && *first && std::strcmp(first, "about:blank") != 0) host->GetBrowser()->LoadUrl(wxString::FromUTF8(first));
    return 1;
}

WEBPANE_EXPORT void RegisterGetHWNDFunc(WebpaneNewWindowFunc func) { SetNewWindowFunc(func); }

// Destroys the host and its browser but leaves the page window alone; with no host left, another
// call does nothing.
WEBPANE_EXPORT void CloseBrowser(void* page) {
    if (WebpaneHost* host = WebpaneHost::Of(page)) host->Destroy();
}

WEBPANE_EXPORT void ReSizeBrowser(void* page, const WebpaneRect* rect) {
    if (WebpaneHost* host = WebpaneHost::Of(page); host && rect) host->Place(ToRect(rect));
}

WEBPANE_EXPORT void BrowserBack(void* page) {
    if (WebpaneBrowser* b = BrowserOf(page)) b->GoBack();
}

WEBPANE_EXPORT void BrowserFroward(void* page) {
    if (WebpaneBrowser* b = BrowserOf(page)) b->GoForward();
}

WEBPANE_EXPORT void BrowserRefresh(void* page) {
    if (WebpaneBrowser* b = BrowserOf(page)) b->Refresh(wxIEHTML_REFRESH_NORMAL);
}

WEBPANE_EXPORT void BrowserStop(void* page) {
    if (WebpaneBrowser* b = BrowserOf(page)) b->Stop();
}

// A null or empty address is ignored, so the current document stays.
WEBPANE_EXPORT void BrowserGo(void* page, const char* url) {
    if (WebpaneBrowser* b = BrowserOf(page); b && url && *url) b->LoadUrl(wxString::FromUTF8(url));
}
