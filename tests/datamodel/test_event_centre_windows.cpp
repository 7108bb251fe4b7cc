// The event centre delivers to the registered window and never to its parents.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "DaxJabberEventCenter.h"
#include "JabberEvent.h"

namespace {

wxDEFINE_EVENT(kEvtWindow, wxCommandEvent);

TEST(EventCentreWindows, EventStopsAtTheRegisteredWindow) {
    DaxJabberEventCenter centre;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "centre");
    auto* panel = new wxPanel(frame);
    int panelCalls = 0;
    int frameCalls = 0;
    int appCalls = 0;
    panel->Bind(kEvtWindow, [&](wxCommandEvent& e) {
        ++panelCalls;
        e.Skip();  // even a skipped event must not climb to the frame
    });
    frame->Bind(kEvtWindow, [&](wxCommandEvent&) { ++frameCalls; });
    wxTheApp->Bind(kEvtWindow, [&](wxCommandEvent&) { ++appCalls; });
    centre.Register(panel, kEvtWindow, "panel", "kEvtWindow");

    JabberEvent event(kEvtWindow, 0);
    centre.SendEvent(event, 0);
    EXPECT_EQ(1, panelCalls);
    EXPECT_EQ(0, frameCalls);
    EXPECT_EQ(0, appCalls);

    centre.UnRegister(panel, -1);
    frame->Destroy();
}

}  // namespace
