/*
 * Builds a fixed-size window from a skinned panel, a hint text and a status bar, in its signed-out
 * state. The constructor creates the frame, has the renderer set up the panel from the skin, then
 * adjusts single buttons it looks up by number, skipping those the lookup does not find. Clicks
 * reach OnSkinButton through the binding on the panel; it moves the tab selection and reports the
 * button's number.
 */
#include "DemoFrame.h"

#include <wx/stattext.h>
#include <wx/statusbr.h>

#include "DaxBaseShowSetting.h"
#include "DaxPanelBase.h"
#include "DaxSkinResource.h"
#include "DaxWindowManager.h"
#include "SkinWindowEngine.h"

namespace {
// Tab buttons of the side rail: one of them is selected at a time.
const int kTabs[] = {1100, 1103, 1106, 1107, 1108, 1109, 1114, 1115, 1120, 1122};
const wxSize kPanelSize(300, 620);
}  // namespace

DemoFrame::DemoFrame() {
    wxString title = DaxBaseShowSetting::GetInstance()->GetShowContent("mainfrmlabel");
    if (title.empty()) title = "Talvix";
    // The window is created here and not in the base's constructor, so the title can be looked up
    // first.
    Create(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_FRAME_STYLE & ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX));
    DaxWindowManager::Get()->Register(this);
    CreateStatusBar(1);
    SetStatusText("Not signed in");

    m_panel = new DaxPanelBase(this, wxID_ANY, wxDefaultPosition, kPanelSize);
    m_renderer.SetWindow(m_panel, "MainPanel", 7);
    if (SkinButton* name = m_renderer.GetSkinButton(1250)) name->SetText(title);
    if (SkinButton* tab = m_renderer.GetSkinButton(1100)) tab->SetSelect(true, true);
    // Nobody is signed in: the status button shows the offline picture of the skin.
    if (SkinButton* status = m_renderer.GetSkinButton(1207)) {
        const wxBitmap offline = DaxSkinResource::GetInstance()->GetBitmap("statusOffline");
        if (offline.IsOk()) {
            // Each state gets the same picture, so it stays the same whatever state the button is
            // in.
            for (int state = talvix::paint::kNormal; state < talvix::paint::kStateCount; ++state)
                status->SetBitmap(static_cast<talvix::paint::ButtonState>(state), offline);
        }
        status->SetText("Offline");
    }

    // A hint in the page area until the contact list exists.
    const wxPoint topLeft = m_renderer.GetSkinPoint(3003);
    const wxPoint bottomRight = m_renderer.GetSkinPoint(3004);
    auto* hint = new wxStaticText(m_panel, wxID_ANY, "Sign in to see your contacts", wxDefaultPosition,
                                  wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    hint->SetForegroundColour(wxColour(0x80, 0x88, 0x96));
    hint->SetBackgroundColour(*wxWHITE);
    // The hint keeps 10 pixels free on either side and sits halfway down: corners (0, 100) and
    // (300, 500) give position (10, 290) and size 280 by 20.
    hint->SetSize(topLeft.x + 10, (topLeft.y + bottomRight.y) / 2 - 10, bottomRight.x - topLeft.x - 20, 20);

    m_panel->Bind(wxEVT_COMMAND_BUTTON_CLICKED, &DemoFrame::OnSkinButton, this);
    SetClientSize(kPanelSize.x, kPanelSize.y + GetStatusBar()->GetSize().y);
    SkinWindowEngine::Get()->Attach(this, "Main_Frame", SkinWindowEngine::kFrame, 0);
    SkinWindowEngine::Get()->Attach(GetStatusBar(), "Main_Frame", SkinWindowEngine::kStatusBar, 0);
    Centre();
}

DemoFrame::~DemoFrame() {
    SkinWindowEngine::Get()->Detach(this);
    DaxWindowManager::Get()->UnRegister(this);
}

void DemoFrame::OnSkinButton(wxCommandEvent& event) {
    const int id = event.GetId();
    // The outer loop only finds out whether the clicked button is a tab; the inner one then
    // selects it and deselects the others. A click on another button leaves the selection alone.
    for (int tab : kTabs) {
        if (tab == id) {
            for (int other : kTabs) {
                if (SkinButton* button = m_renderer.GetSkinButton(other)) button->SetSelect(other == id, true);
            }
        }
    }
    SetStatusText(wxString::Format("Skin button %d", id));
}
