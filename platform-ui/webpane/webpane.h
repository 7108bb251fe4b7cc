#pragma once
// The tabbed-browser library's entry points (C calling convention). A
// "window handle" is the wxWindow* of the page that hosts one browser;
// addresses are UTF-8.
#ifdef __cplusplus
extern "C" {
#endif

/// A rectangle in the page's client coordinates.
typedef struct WebpaneRect {
    int left;
    int top;
    int right;
    int bottom;
} WebpaneRect;

/// Answers a new page window for a page that asks for a new window, or null.
typedef void* (*WebpaneNewWindowFunc)(void);

/// Makes the browser of `page` at `rect` and loads `url` (`initial` shows
/// first). 1 when made, 0 for a bad page or rectangle.
int CreateWebpane(void* page, const WebpaneRect* rect, const char* initial, long style, const char* url);
void RegisterGetHWNDFunc(WebpaneNewWindowFunc func);
void CloseBrowser(void* page);
void ReSizeBrowser(void* page, const WebpaneRect* rect);
void BrowserBack(void* page);
void BrowserFroward(void* page);
void BrowserRefresh(void* page);
void BrowserStop(void* page);
void BrowserGo(void* page, const char* url);

#ifdef __cplusplus
}
#endif
