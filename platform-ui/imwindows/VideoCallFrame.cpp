/*
 * Shows one video call window and lends its two black panels, by X window id, to whoever places or
 * answers the call. Open retires a previous window, builds the new one and shows it. The button
 * and the close event both end in HangUp, which reports to the phone at most once, forgets the
 * window and has wx delete it.
 */
#include "VideoCallFrame.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "ChatHelpers.h"
#include "bmPhoneControlCenter.h"

// A weak reference: it turns null by itself if wx deletes the frame by another route.
wxWeakRef<VideoCallFrame> VideoCallFrame::s_current;

namespace {
const wxSize kPictureSize(320, 240);

/// The X id of a picture panel's own native window, realised on demand.
int XidOf(wxWindow* window) {
#ifdef GDK_WINDOWING_X11
    if (!window) return 0;
    // A GTK widget has no GdkWindow, and so no X id, before it is realized.
    gtk_widget_realize(GTK_WIDGET(window->GetHandle()));
    GdkWindow* drawing = window->GTKGetDrawingWindow();
    // Under another GDK backend, such as Wayland, there is no X id and the result is 0.
    if (!drawing || !GDK_IS_X11_WINDOW(drawing)) return 0;
    return static_cast<int>(GDK_WINDOW_XID(drawing));
#else
    (void)window;
    return 0;
#endif
}

wxWindow* PicturePanel(wxWindow* parent) {
    auto* panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, kPictureSize);
    panel->SetMinSize(kPictureSize);
    panel->SetBackgroundColour(*wxBLACK);
    return panel;
}
}  // namespace

VideoCallFrame* VideoCallFrame::Open(const wxString& peer) {
    if (VideoCallFrame* open = Current()) {
        open->m_hungUp = true;  // replaced, not hung up: the new call goes on
        open->HangUp();
    }
    auto* frame = new VideoCallFrame(peer);
    s_current = frame;
    frame->Show();
    return frame;
}

VideoCallFrame* VideoCallFrame::Current() {
    return s_current.get();
}

VideoCallFrame::VideoCallFrame(const wxString& peer)
    : wxFrame(nullptr, wxID_ANY, wxString::Format(_("Video call with %s"), ParseName(peer))), m_peer(peer) {
    auto* root = new wxPanel(this);
    auto* pictures = new wxBoxSizer(wxHORIZONTAL);
    m_local = PicturePanel(root);
    m_remote = PicturePanel(root);
    pictures->Add(m_local, 0, wxALL, 4);
    pictures->Add(m_remote, 0, wxALL, 4);
    m_hangUp = new wxButton(root, wxID_ANY, _("Hang up"));
    m_hangUp->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { HangUp(); });
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(pictures);
    column->Add(m_hangUp, 0, wxALIGN_CENTRE | wxALL, 4);
    root->SetSizer(column);
    // Sizes the frame from the panels' minimum: two pictures of 320 with 4 pixels on either side
    // make a row 656 wide.
    column->SetSizeHints(this);
    Bind(wxEVT_CLOSE_WINDOW, &VideoCallFrame::OnClose, this);
}

int VideoCallFrame::GetLocalWindowId() const {
    return XidOf(m_local);
}

int VideoCallFrame::GetRemoteWindowId() const {
    return XidOf(m_remote);
}

void VideoCallFrame::HangUp() {
    if (!m_hungUp) {
        m_hungUp = true;
        bmPhoneControlCenter::GetInstance()->OnP2PHangUp();
    }
    // Destroy deletes a top-level window only later, so Current must stop returning it now; the
    // check spares a newer window's entry.
    if (s_current.get() == this) s_current = nullptr;  // gone at once, deleted later
    Destroy();
}

void VideoCallFrame::OnClose(wxCloseEvent&) {
    HangUp();
}
