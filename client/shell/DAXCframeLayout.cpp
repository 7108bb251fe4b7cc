// The main window's layout, window events, edge docking and bringing it to the front.
#include "DAXCframe.h"

#include <algorithm>
#include <optional>

#include <wx/display.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "ChatWindowConfig.h"
#include "DaxFrmLogin.h"
#include "DaxFrmMain.h"
#include "DaxMainWorkPanel.h"
#include "DaxMenuProvider.h"
#include "DaxTaskBarManager.h"
#include "DaxWaitPanel.h"
#include "DaxZoomConfig.h"
#include "MainFrameLayout.h"
#include "MainWindowEmbedding.h"
#include "StoreFaultBar.h"
#include "wxFlatMenu.h"
#include "wxFlatMenuBar.h"

using talvix::shell::DockStep;
using talvix::shell::HookEmbedded;
using talvix::shell::TopMost;

namespace {
// Whether the window's place and size may be remembered now.
bool MayRememberPlace(const wxFrame* frame) {
    // A maximised or minimised window, or one laid out for the call center, has a size and place
    // that are not its normal ones; saving them would overwrite the values worth restoring. Before
    // loading completes nothing is saved either.
    return GetTalLoadCompleted() && !frame->IsMaximized() && !frame->IsIconized() && !GetEnableCallCenter() &&
           GetMyUserRole() != 2;
}
}  // namespace

// ---- layout -------------------------------------------------------------------

void DAXCframe::ReLayout() {
    // While the work panel is shown, its own layout replaces the normal one entirely, so the code
    // below runs only for the single-column window.
    if (m_workPanel && m_workPanel->IsShown()) {
        RelayoutCallCenter();
        return;
    }
    std::optional<int> menuHeight;
    if (m_menuBar) menuHeight = m_menuBar->GetSize().y;
    const talvix::shell::PageLayout layout =
        talvix::shell::ComputeReLayout(GetClientSize(), GetSize(), menuHeight, m_panelHolder != nullptr);
    // The flag decides what a -1 extent means to SetSize: with wxSIZE_AUTO the window takes its
    // default size, with 0 it keeps the present one.
    const int mode = m_menuBar ? wxSIZE_AUTO : 0;
    if (layout.menuBar) m_menuBar->SetSize(*layout.menuBar, wxSIZE_AUTO);
    if (layout.holder) m_panelHolder->SetSize(layout.holder->x, layout.holder->y, layout.holder->width,
                                              layout.holder->height, mode);
    if (layout.pages) {
        wxRect r = *layout.pages;
        if (m_storeFaultBar && m_storeFaultBar->IsShown()) {
            // The bar takes the foot of the pages; they keep at least half.
            const int height = std::min(m_storeFaultBar->BarHeight(), r.height / 2);
            // With pages 400 high and a bar of 30, the pages get 370 and the bar starts right
            // below them. With pages only 40 high the bar is cut to 20.
            r.height -= height;
            m_storeFaultBar->SetSize(r.x, r.y + r.height, r.width, height, mode);
        }
        // All three pages get the same rectangle, hidden ones included, so ShowWaitPanel can
        // switch between them without a new layout.
        for (wxWindow* page : {static_cast<wxWindow*>(m_mainPanel), static_cast<wxWindow*>(m_loginPanel),
                               static_cast<wxWindow*>(m_waitPanel)}) {
            if (page) page->SetSize(r.x, r.y, r.width, r.height, mode);
        }
    }
}

// Collects the measurements, lets ComputeCallCenterLayout decide, then applies only the parts it
// returned. Resizing the frame here can raise OnSize, which comes back through ReLayout while the
// work panel is shown.
void DAXCframe::RelayoutCallCenter() {
    if (!m_workPanel || !m_workPanel->IsShown()) return;
    talvix::shell::CallCenterInput in;
    in.framePos = GetPosition();
    in.outerSize = GetSize();
    in.clientSize = GetClientSize();
    in.hasHolder = m_panelHolder != nullptr;
    in.holderShown = m_panelHolder && m_panelHolder->IsShown();
    if (m_menuBar) in.menuBarSize = m_menuBar->GetSize();
    in.workAreaSize = m_workAreaSize;
    in.mainOnRight = GetMainOrgDirection();
    const talvix::shell::CallCenterLayout layout = talvix::shell::ComputeCallCenterLayout(in);
    if (layout.frame) SetSize(*layout.frame);
    if (layout.workPanel) {
        const wxRect& r = *layout.workPanel;
        // An x of -1 leaves the panel where it is; flags of 0 extend that to the other values, so
        // a -1 width or height keeps its current value too.
        m_workPanel->SetSize(r.x, r.y, r.width, r.height, r.x == wxDefaultCoord ? 0 : wxSIZE_AUTO);
    }
    if (layout.menuBarPos && m_menuBar) m_menuBar->Move(*layout.menuBarPos);
    if (layout.holder) m_panelHolder->SetSize(*layout.holder);
    if (layout.mainPage && m_mainPanel) m_mainPanel->SetSize(*layout.mainPage);
}

void DAXCframe::StartCallCenterLayout() {
    const wxSize display = DisplayGeometry().GetSize();
    // The minimum size is lowered to the display before SetSize below; a larger minimum could
    // otherwise keep the window taller than the usable area.
    const wxRect usable = FitMinSizeToDisplay();
    // Kept in the member because RelayoutCallCenter reads it on each later pass.
    m_workAreaSize = talvix::shell::ComputeCallCenterWorkArea(display);
    m_workAreaSize.y = std::min(m_workAreaSize.y, usable.height);
    // The main column at its own width, so its menu bar and tool bar show
    // whole before the work panel opens beside it.
    const int width = MainColumnWidth();
    SetSize(wxSize(width, m_workAreaSize.y));
    // GetBottom is the last row inside the area, hence the + 1. With a usable area from 0 to 1039,
    // a window 1040 high fits at y 0, but at y 10 it ends at 1050 and is moved up to 0.
    if (GetPosition().y + GetSize().y > usable.GetBottom() + 1 || GetPosition().y < usable.y)
        Move(GetPosition().x, usable.y);
    const int clientHeight = GetClientSize().y;
    if (!m_menuBar) return;
    const int menuHeight = m_menuBar->GetSize().y;
    m_menuBar->SetSize(0, 0, width, menuHeight);
    if (!m_panelHolder) return;
    // The menu bar keeps its height and the holder takes what is left of the client area; the main
    // page fills the holder from its origin.
    m_panelHolder->SetSize(0, menuHeight, width, clientHeight - menuHeight);
    if (m_mainPanel) m_mainPanel->SetSize(0, 0, width, clientHeight - menuHeight);
}

wxRect DAXCframe::DisplayGeometry() const {
    // A window that lies on no display gives wxNOT_FOUND; display 0 stands in for it.
    const int index = wxDisplay::GetFromWindow(this);
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetGeometry();
}

wxRect DAXCframe::DisplayClientArea() const {
    const int index = wxDisplay::GetFromWindow(this);
    const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
    return area.IsEmpty() ? DisplayGeometry() : area;
}

wxRect DAXCframe::FitMinSizeToDisplay() {
    const wxRect usable = DisplayClientArea();
    // The frame the window manager draws around the window, once it is known.
    const wxSize frame = IsShown() ? GetSize() - GetClientSize() : wxSize(0, 0);
    const wxSize wanted = GetMainFrmMinSize();
    // The minimum applies to the outer size, so the frame's borders come off the usable area.
    // Wanting 300 x 700 on 1024 x 600 with borders of 8 x 30 gives 300 x 570.
    SetMinSize(wxSize(std::min(wanted.x, usable.width - frame.x), std::min(wanted.y, usable.height - frame.y)));
    return usable;
}

int DAXCframe::MainColumnWidth() const {
    // The configured width counts only when it exceeds the minimum; without a setting 300 is
    // compared instead.
    return std::max(GetMainFrmMinSize().x, GetConfig_Int(wxT("Windows"), wxT("MainFrmWidth"), 300));
}

void DAXCframe::ShowCallCenterPanel(bool show) {
    if (!m_workPanel) return;
    if (show) {
        m_workPanel->Show();
        RelayoutCallCenter();
        return;
    }
    // Hide comes before SetSize: the size event then finds the panel hidden, and ReLayout takes
    // the normal path instead of the call center one.
    m_workPanel->Hide();
    const int holderWidth = m_panelHolder ? m_panelHolder->GetSize().x : GetSize().x;
    SetSize(talvix::shell::ComputeNarrowedFrame(GetPosition(), GetSize().y, m_workPanel->GetSize().x, holderWidth));
}

void DAXCframe::ShowWaitPanel(bool wait) {
    if (wait) {
        if (m_loginPanel) m_loginPanel->Hide();
        if (m_mainPanel) m_mainPanel->Hide();
        if (m_waitPanel) m_waitPanel->Show(true);
    } else {
        if (m_waitPanel) m_waitPanel->Show(false);
        // Ending the wait leads back to the login page; the main page stays hidden in both
        // directions.
        if (m_mainPanel) m_mainPanel->Hide();
        if (m_loginPanel) m_loginPanel->Show();
    }
}

// ---- window events -----------------------------------------------------------

void DAXCframe::OnSize(wxSizeEvent& event) {
    ReLayout();
    // Saved after the layout pass, together with the display's usable size at that moment.
    if (MayRememberPlace(this)) DaxZoomConfig::GetInstance()->SaveMainSize(GetSize(), DisplayClientArea().GetSize());
    event.Skip();
}

void DAXCframe::OnMove(wxMoveEvent& event) {
    if (m_mainPanel) m_mainPanel->OnMove(event);
    if (MayRememberPlace(this)) DaxZoomConfig::GetInstance()->SaveMainPos(GetPosition());
    event.Skip();
}

void DAXCframe::OnMouseAttach(wxMouseCaptureChangedEvent&) {
    if (!m_mainPanel) return;
    // No real move took place; the empty event only makes the main panel run its move handling.
    wxMoveEvent move;
    m_mainPanel->OnMove(move);
}

bool DAXCframe::HasTray() const {
    return DaxTaskBarManager::GetInstance()->HasTaskBar();
}

void DAXCframe::OnIconize(wxIconizeEvent& event) {
    // A minimised main window lives in the tray; without a tray it stays
    // minimised on the task bar, where the user can find it again.
    if (event.IsIconized() && HasTray()) Show(false);
}

void DAXCframe::OnMinsizeboxClicked() {
    if (HasTray()) {
        Show(false);
    } else {
        Iconize(true);
    }
}

void DAXCframe::OnActivate(wxActivateEvent& event) {
    event.Skip();
}

// ---- edge docking and bringing to the front ---------------------------------------

void DAXCframe::SetTopMost(bool topMost) {
    const long style = GetWindowStyleFlag();
    if (topMost) {
        if (!(style & wxSTAY_ON_TOP)) SetWindowStyleFlag(style | wxSTAY_ON_TOP);
        Raise();
    } else if (style & wxSTAY_ON_TOP) {
        SetWindowStyleFlag(style & ~wxSTAY_ON_TOP);
    }
}

// The Compute functions only return a step; here it reaches the window. A topMost that is neither
// Set nor Clear leaves the style alone, and the returned state is the input of the next step.
void DAXCframe::ApplyDockStep(const DockStep& step) {
    if (step.move) Move(*step.move);
    if (step.topMost == TopMost::Set) SetTopMost(true);
    if (step.topMost == TopMost::Clear) SetTopMost(false);
    m_dock = step.state;
}

void DAXCframe::OnTimer(wxTimerEvent& event) {
    event.Skip();
    if (HookEmbedded()) {
        // An embedded window does not dock, so the timer stops itself at its first tick.
        m_autoHideTimer.Stop();
        return;
    }
    DockTick(wxGetMousePosition());
}

void DAXCframe::DockTick(const wxPoint& mouse) {
    if (IsMaximized() || (m_workPanel && m_workPanel->IsShown())) return;
    talvix::shell::DockInput in;
    in.pos = GetPosition();
    in.size = GetSize();
    in.display = wxGetDisplaySize();
    in.mouse = mouse;
    in.stayOnTop = m_stayOnTop;
    // Read only when the window could dock: the setting lives in a file.
    const bool offEdge = in.pos.y > 0 && in.pos.x > 0 && in.pos.x <= in.display.x - in.size.x;
    // On a display 1920 wide, a window 300 wide is off the edge at x 1 to 1620 if y is above 0.
    // False here can therefore mean that the setting was not read, not that it is off.
    in.autoHide = !offEdge && !m_dock.hiding && !m_dock.forceShow && GetConfig_MainFrmAutoHide();
    ApplyDockStep(talvix::shell::ComputeDockTick(in, m_dock));
}

void DAXCframe::ForceShow(int duration) {
    ApplyDockStep(talvix::shell::ComputeForceShow(GetPosition(), m_stayOnTop, m_dock, duration));
}

void DAXCframe::ShowMainFrmOnTop() {
    if (HookEmbedded()) return;
    if (!IsShown()) {
        // A window sent to the tray by OnIconize is hidden and still minimised, so it is restored
        // before it is shown.
        Restore();
        Show(true);
        SetTopMost(true);
        if (!m_stayOnTop) SetTopMost(false);
    } else if (TestIsHiding()) {
        // The window is shown but tucked away at an edge, so the docking state has to bring it
        // out; raising it alone would not move it.
        ForceShow(3000);
    } else {
        SetTopMost(true);
        if (!m_stayOnTop) SetTopMost(false);
    }
    if (IsIconized()) Restore();
}

void DAXCframe::OnStayOnTop(wxCommandEvent& event) {
    // The value 10 asks to bring the window forward; any other value means the setting is to be
    // read again.
    if (event.GetInt() == 10) {
        ShowMainFrmOnTop();
        return;
    }
    m_stayOnTop = GetConfig_MainFrmAlwaysStaytop();
    const long style = GetWindowStyleFlag();
    // The style is set directly, not through SetTopMost, which would also raise the window.
    if (m_stayOnTop && !(style & wxSTAY_ON_TOP)) SetWindowStyleFlag(style | wxSTAY_ON_TOP);
    if (!m_stayOnTop && (style & wxSTAY_ON_TOP)) SetWindowStyleFlag(style & ~wxSTAY_ON_TOP);
}

void DAXCframe::OnUpdateStayTop(wxUpdateUIEvent&) {
    wxFlatMenu* flat = FlatSubmenuOf("stay_on_top");
    if (!flat) return;
    // A temporary menu: the provider fills it with the current choices, and the flat submenu is
    // then rebuilt from it.
    wxMenu choices;
    DaxMenuProvider::GetInstance()->HandleStayMenu(&choices);
    flat->CoverWithWXMenu(&choices);
}
