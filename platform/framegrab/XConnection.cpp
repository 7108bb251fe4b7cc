// The shared X connection, and an error handler that keeps the process
// alive when a window of another program goes away under a picture.
#include "XConnection.h"

#include "framegrab.h"

#include <atomic>
#include <cstdio>

namespace framegrab {

namespace {

std::atomic<Display*> g_lastErrorDisplay {nullptr};
std::atomic<unsigned long> g_lastErrorSerial {0};

int OnXError(Display* display, XErrorEvent* error)
{
    // Xlib's own handler ends the process; a vanished owner window is an
    // ordinary event for us (the client closed its window first).
    char text[128] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "framegrab: X error %s (request %d, resource 0x%lx)\n", text, error->request_code,
                 error->resourceid);
    g_lastErrorDisplay = display;
    g_lastErrorSerial = error->serial;
    return 0;
}

} // namespace

XConnection* XConnection::Get()
{
    static XConnection* const connection = []() -> XConnection* {
        XInitThreads();
        XSetErrorHandler(OnXError);
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            std::fprintf(stderr, "framegrab: no X display\n");
            return nullptr;
        }
        return new XConnection(display); // lives as long as the process
    }();
    return connection;
}

unsigned long XConnection::Begin()
{
    return NextRequest(m_display);
}

bool XConnection::Sync(unsigned long since)
{
    XSync(m_display, False);
    return !(g_lastErrorDisplay.load() == m_display && g_lastErrorSerial.load() >= since);
}

bool ClientSize(unsigned long window, int* width, int* height)
{
    XConnection* x = window ? XConnection::Get() : nullptr;
    if (!x)
        return false;
    std::lock_guard<std::mutex> guard(x->lock());
    Window root = 0;
    int left = 0, top = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    const unsigned long since = x->Begin();
    const Status ok = XGetGeometry(x->display(), window, &root, &left, &top, &w, &h, &border, &depth);
    if (!x->Sync(since) || !ok)
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

} // namespace framegrab
