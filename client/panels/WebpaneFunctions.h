#pragma once
// The work area's browser library and its nine entry points.
#include <wx/string.h>

#include "webpane.h"

/// The entry points of libwebpaneu.so, bound once per process from the
/// install folder (beside the client library); each is null when the
/// library or the entry point is missing. The library is never unloaded.
struct WebpaneFunctions {
    decltype(&::CreateWebpane) CreateWebpane = nullptr;
    decltype(&::RegisterGetHWNDFunc) RegisterGetHWNDFunc = nullptr;
    decltype(&::CloseBrowser) CloseBrowser = nullptr;
    decltype(&::ReSizeBrowser) ReSizeBrowser = nullptr;
    decltype(&::BrowserBack) BrowserBack = nullptr;
    decltype(&::BrowserFroward) BrowserFroward = nullptr;
    decltype(&::BrowserRefresh) BrowserRefresh = nullptr;
    decltype(&::BrowserStop) BrowserStop = nullptr;
    decltype(&::BrowserGo) BrowserGo = nullptr;

    /// The bound functions; loads the library on the first call.
    static const WebpaneFunctions& Get();
    /// The library's path: libwebpaneu.so beside the client library.
    static wxString LibraryPath();
    /// Binds from `path` instead (empty: no library) and forgets the earlier
    /// binding; for tests of a client without the library.
    static void RebindForTesting(const wxString& path);
};
