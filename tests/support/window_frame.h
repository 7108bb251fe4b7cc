#pragma once
// Where the X server really shows a top-level window, read from the server
// rather than from the toolkit's own bookkeeping.
#include <map>

#include <wx/gdicmn.h>

class wxWindow;
struct _XDisplay;

namespace talvix::test {

/// The screen rectangle of `topLevel` with the window manager's frame
/// around it (the window itself without a window manager); an empty
/// rectangle while it is not viewable or cannot be read.
wxRect FrameOnScreen(const wxWindow* topLevel);

/// Where each window shows first: watches the screen's top-level windows
/// (window managers' frames) from its own X connection and keeps the place
/// each had when it was first mapped. Windows mapped before it began are
/// not seen.
class FirstShowings {
public:
    FirstShowings();
    ~FirstShowings();
    FirstShowings(const FirstShowings&) = delete;
    FirstShowings& operator=(const FirstShowings&) = delete;

    bool Watching() const { return m_display != nullptr; }
    /// Where the frame of `topLevel` stood when it was first mapped; empty
    /// when that has not been seen (yet).
    wxRect FirstShownAt(const wxWindow* topLevel);

private:
    void ReadEvents();

    _XDisplay* m_display = nullptr;             // the watch's own connection
    std::map<unsigned long, wxRect> m_places;  // the last known place of each frame (by X window)
    std::map<unsigned long, wxRect> m_first;   // the place at each frame's first map
};

}  // namespace talvix::test
