#include "qTipFrmBase.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "AnnouncedText.h"
#include "WindowPlacement.h"
#include "qTipFrmManager.h"

namespace {
/// A tip's content area; the window manager's frame goes around it.
const wxSize kTipClientSize(258, 99);
}  // namespace

qTipFrmBase::qTipFrmBase(const wxString& title, const wxString& text, int delayMs, const wxString& key)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(260, 120),
              wxCAPTION | wxCLOSE_BOX | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW),
      m_key(key),
      m_text(AnnouncedText(text)),
      m_delayMs(delayMs),
      m_timer(this) {
    auto* panel = new wxPanel(this);
    m_panel = panel;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // A peer's text: an "&" in it is a character, not a mnemonic.
    m_label = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    m_label->SetLabelText(m_text);
    m_label->Wrap(240);
    sizer->Add(m_label, 1, wxEXPAND | wxALL, 8);
    panel->SetSizer(sizer);
    SetClientSize(kTipClientSize);
    Bind(wxEVT_TIMER, &qTipFrmBase::OnTimer, this);
    if (!m_key.empty()) qTipFrmManager::GetInstance()->Register(m_key, this);
}

qTipFrmBase::qTipFrmBase(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX),
      m_delayMs(-1),
      m_timer(this) {
    Bind(wxEVT_TIMER, &qTipFrmBase::OnTimer, this);
}

qTipFrmBase::~qTipFrmBase() {
    m_timer.Stop();
    qTipFrmManager::GetInstance()->Forget(this);
}

bool qTipFrmBase::Destroy() {
    // Freed only at idle time: its timer must not still count it as unanswered.
    m_timer.Stop();
    m_timedOut = nullptr;
    const std::function<void()> answered = std::move(m_answered);
    m_answered = nullptr;
    qTipFrmManager::GetInstance()->ReleaseCascadeSlot(this);
    const bool destroyed = wxFrame::Destroy();
    if (answered) answered();
    return destroyed;
}

void qTipFrmBase::SetTipText(const wxString& text) {
    // Only a prefix is laid out, and only when it changed: every label
    // change wraps the text anew.
    const wxString shown = AnnouncedText(text);
    if (m_label && shown == m_text) return;
    m_text = shown;
    if (!m_label) return;
    m_label->SetLabelText(m_text);
    m_label->Wrap(240);
}

void qTipFrmBase::AddAction(const wxString& label, std::function<void()> action) {
    if (!m_panel) return;
    auto* button = new wxButton(m_panel, wxID_ANY, label);
    button->Bind(wxEVT_BUTTON, [action = std::move(action)](wxCommandEvent&) { action(); });
    m_panel->GetSizer()->Add(button, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    m_panel->Layout();
}

wxPoint qTipFrmBase::CornerFor(const wxSize& size, size_t slot, int frame) {
    constexpr int kGap = 4;
    const wxRect area = wxDisplay(static_cast<unsigned>(0)).GetClientArea();
    // Slots go up a column from the corner, each above the tips below it,
    // then on to the next column leftwards; past the whole area they begin
    // again at the corner.
    const int columns = std::max(1, area.width / (size.x + kGap));
    int column = 0;
    int bottom = area.GetBottom() - kGap;
    const auto stack = [&](int height) {
        if (bottom - height < area.GetTop() && bottom != area.GetBottom() - kGap) {
            column = (column + 1) % columns;
            bottom = area.GetBottom() - kGap;
        }
        bottom -= height;
        const int top = bottom;
        bottom -= kGap;
        return top;
    };
    for (const int height : qTipFrmManager::GetInstance()->HeightsBelow(slot, size.y, frame)) stack(height);
    const int top = stack(size.y);
    return wxPoint(area.GetRight() - size.x - kGap - column * (size.x + kGap), top);
}

void qTipFrmBase::PlaceInCorner() {
    qTipFrmManager* tips = qTipFrmManager::GetInstance();
    tips->NoteTipFrame(GetSize().y - GetClientSize().y);
    const wxPoint corner = CornerFor(GetSize(), m_slot, tips->GetTipFrame());
    if (GetPosition() != corner) Move(corner);
}

void qTipFrmBase::FitContent() {
    if (!m_panel || !m_panel->GetSizer()) return;
    // The tip is sized by its content area, which the window manager's frame
    // leaves alone: wx guesses that frame until the first tip of a kind has
    // shown (a guess taken from other windows can be far off), and passes
    // through odd sizes before the window shows. A wrapped text with a button
    // under it can outgrow the usual height: the window grows to show it
    // whole (up to half the work area).
    const int most = wxDisplay(static_cast<unsigned>(0)).GetClientArea().height / 2;
    const int wanted = std::min(m_panel->GetSizer()->GetMinSize().y, most);
    const wxSize fitted(kTipClientSize.x, std::max(kTipClientSize.y, wanted));
    if (GetClientSize() != fitted) SetClientSize(fitted);
    m_fittedClientHeight = fitted.y;
}

void qTipFrmBase::StartTip() {
    m_slot = qTipFrmManager::GetInstance()->TakeCascadeSlot(this);
    FitContent();
    PlaceInCorner();
    const wxSize started = GetSize();
    Bind(wxEVT_SIZE, [this, started](wxSizeEvent& event) {
        event.Skip();
        // The first tip of a kind is held back until the window manager
        // tells its frame, and loses its place meanwhile (wx realizes it at
        // the origin, passing through odd sizes, which are no size to set):
        // it is put back in the corner before it shows rather than moved after.
        PlaceBeforeShowing(*this, CornerFor(started, m_slot, qTipFrmManager::GetInstance()->GetTipFrame()));
        // Once the window manager told its frame, the tip is placed again.
        CallAfter([this] {
            FitContent();
            PlaceInCorner();
        });
    });
    ShowWithoutActivating();
    const int delay = GetDelay();
    if (delay > 0) m_timer.StartOnce(delay);
}

void qTipFrmBase::OnTimer(wxTimerEvent&) {
    m_answered = nullptr;  // nobody answered
    if (m_timedOut) {
        const std::function<void()> timedOut = std::move(m_timedOut);
        m_timedOut = nullptr;
        timedOut();
    }
    Destroy();
}
