/*
 * Runs a progress dialog that its owner drives through Update and Pulse. The constructor builds
 * the controls the style bits ask for, disables other windows and shows the dialog. Button and
 * close handlers only record the user's choice in m_state and m_skip; the owner learns of it from
 * the result and the skip argument of its next call. When the scaled value equals the scaled
 * maximum, Finish either hides the dialog or turns it into a modal one that waits to be closed.
 * Hiding or destroying the dialog gives the other windows back.
 */
#include "talProgressDialog.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/gauge.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/time.h>
#include <wx/utils.h>

#include "DaxSkinResource.h"
#include "SkinWindowEngine.h"

wxIMPLEMENT_CLASS(talProgressDialog, wxDialog);

namespace {

const int kBorder = 16;
const int kRowGap = 8;
const int kSkipId = 32000;  // the toolkit's wxID_SKIP

// The screen types are ordered by size, so this covers PDA screens and anything smaller; there the
// dialog keeps its fitted size.
bool IsSmallScreen() {
    return wxSystemSettings::GetScreenType() <= wxSYS_SCREEN_PDA;
}

}  // namespace

// Extrapolates the total time linearly: 10 seconds for 25 of 100 gives 40. The counter's sign
// holds the direction in which recent estimates differ from the displayed one, and a change of
// direction sets it back to 0.
void talProgressEstimate::Step(unsigned long elapsed, int value, int maximum) {
    if (value <= 0) return;
    // Makes at most one estimate per elapsed second, however often the owner calls, except at the
    // maximum, which is let through.
    if (!(lastEstimateTime < elapsed || value == maximum)) return;
    lastEstimateTime = elapsed;
    const unsigned long estimated =
        static_cast<unsigned long>(static_cast<double>(elapsed) * static_cast<double>(maximum) / value);
    if (estimated > displayed && counter >= 0)
        ++counter;
    else if (estimated < displayed && counter <= 0)
        --counter;
    else
        counter = 0;
    // With a delay of 3 and 40 displayed, estimates of 50, 51 and 52 count 1, 2, 3, and only the
    // third is shown. The wait is dropped at the maximum, in seconds 1 to 3, and once the elapsed
    // time has overtaken the displayed total.
    if (counter >= delay || counter <= -delay || value == maximum || elapsed > displayed ||
        (elapsed >= 1 && elapsed <= 3)) {
        displayed = estimated;
        counter = 0;
    }
}

talProgressDialog::talProgressDialog(const wxString& title, const wxString& message, int maximum, wxWindow* parent,
                                     int style)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    SkinWindowEngine::Get()->Attach(this, "orgdownload_Frame", 2, 0);
    SetExtraStyle(GetExtraStyle() | wxWS_EX_TRANSIENT);
    // The progress bits share numbers with window styles (0x40 is the
    // resizable border): they are kept apart from the window's own style.
    m_pdStyle = style;
    m_hasAbortButton = (style & wxPD_CAN_ABORT) != 0;
    m_hasSkipButton = (style & wxPD_CAN_SKIP) != 0;
    const bool smallScreen = IsSmallScreen();
    // Without a Cancel button the close box is disabled as well, and the Uncancelable state makes
    // OnClose refuse close requests that can be vetoed.
    if (!m_hasAbortButton) EnableCloseButton(false);
    m_state = m_hasAbortButton ? Continue : Uncancelable;
    // A maximum of 100000 gives factor 2 and a scaled maximum of 50000. Update divides its values
    // by the same factor, so both sides of its comparison stay in the same unit.
    m_factor = ScaleFactor(maximum);
    m_maximum = maximum / static_cast<int>(m_factor);
    m_parentTop = parent ? wxGetTopLevelParent(parent) : nullptr;

    int messageWidth = 0, messageHeight = 0;
    {
        wxClientDC dc(this);
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        dc.GetMultiLineTextExtent(message, &messageWidth, &messageHeight);
    }

    const wxColour background = DaxSkinResource::GetInstance()->GetColour("orgdownload_bk_border");
    // Below the skin's background picture the dialog shows the same colour.
    if (background.IsOk()) SetBackgroundColour(background);
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_message = message;
    m_msg = new wxStaticText(this, wxID_ANY, message);
    if (background.IsOk()) m_msg->SetBackgroundColour(background);
    column->Add(m_msg, 0, wxLEFT | wxTOP, kBorder);
    // The height is summed alongside the sizer, because the client size set further down replaces
    // the fitted one on larger screens. A control added to the column needs its share here too.
    int height = kBorder + m_msg->GetBestSize().y;
    if (maximum > 0) {
        long gaugeStyle = wxGA_HORIZONTAL;
        if (style & wxPD_SMOOTH) gaugeStyle |= wxGA_SMOOTH;
        m_gauge = new wxGauge(this, wxID_ANY, std::max(m_maximum, 1), wxDefaultPosition, wxDefaultSize, gaugeStyle);
        column->Add(m_gauge, 0, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, kBorder);
        m_gauge->SetValue(0);
        height += m_gauge->GetBestSize().y + kBorder;
    }

    int rows = 0;
    if (style & wxPD_ELAPSED_TIME) {
        m_elapsed = CreateTimeRow(column, _("Elapsed time : "));
        ++rows;
    }
    if (style & wxPD_ESTIMATED_TIME) {
        m_estimated = CreateTimeRow(column, _("Estimated time : "));
        ++rows;
    }
    if (style & wxPD_REMAINING_TIME) {
        m_remaining = CreateTimeRow(column, _("Remaining time : "));
        ++rows;
    }
    if (rows > 0) {
        // Set only when there is a time row; Update and Pulse read it under the same condition.
        m_timeStart = wxGetLocalTime();
        const wxStaticText* any = m_elapsed ? m_elapsed : (m_estimated ? m_estimated : m_remaining);
        height += rows * (any->GetBestSize().y + kRowGap);
    }

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    if (m_hasSkipButton) {
        m_btnSkip = new wxButton(this, kSkipId, _("Skip"));
        buttons->Add(m_btnSkip, 0, wxALL, kRowGap);
    }
    if (m_hasAbortButton) {
        m_btnAbort = new wxButton(this, wxID_CANCEL);
        buttons->Add(m_btnAbort, 0, wxALL, kRowGap);
    }
    column->Add(buttons, 0, wxALIGN_RIGHT);
    if (m_btnSkip || m_btnAbort) height += wxButton::GetDefaultSize(this).y + kBorder;

    // Fitted, but no minimum: owners give the dialog a size of their own.
    SetSizer(column);
    column->Fit(this);
    if (!smallScreen) {
        const int clientHeight = height + kBorder;
        // A message 300 wide with a client height of 150 gives max(450, 200), so the client area
        // becomes 450 by 150.
        SetClientSize(std::max(3 * messageWidth / 2, 4 * clientHeight / 3), clientHeight);
    }
    Centre(wxBOTH | (parent ? 0 : wxCENTRE_ON_SCREEN));

    // ReenableOtherWindows tests the same style bit to undo this, so the two must change together.
    if (style & wxPD_APP_MODAL)
        m_winDisabler = std::make_unique<wxWindowDisabler>(this);
    else if (m_parentTop)
        m_parentTop->Disable();

    Bind(wxEVT_BUTTON, &talProgressDialog::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &talProgressDialog::OnSkip, this, kSkipId);
    Bind(wxEVT_CLOSE_WINDOW, &talProgressDialog::OnClose, this);
    Bind(wxEVT_PAINT, &talProgressDialog::OnPaint, this);

    wxDialog::Show(true);
    Enable(true);
    if (m_elapsed) SetTimeLabel(0, m_elapsed);
    // Repaints at once, since the owner may start its work before the event loop gets to paint the
    // dialog. The qualified name picks the window's repaint, not the progress Update.
    wxWindow::Update();
}

// A dialog can be destroyed without having been hidden, and a parent disabled by the constructor
// would then stay disabled.
talProgressDialog::~talProgressDialog() {
    SkinWindowEngine::Get()->Detach(this);
    ReenableOtherWindows();
}

// Adds a caption and a value cell of equal share and returns the value label. The label is a child
// window of the dialog, which deletes it, so the caller only keeps the pointer.
wxStaticText* talProgressDialog::CreateTimeRow(wxSizer* sizer, const wxString& caption) {
    const wxColour background = DaxSkinResource::GetInstance()->GetColour("orgdownload_bk_border");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* label = new wxStaticText(this, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    auto* value = new wxStaticText(this, wxID_ANY, _("unknown"));
    if (background.IsOk()) {
        label->SetBackgroundColour(background);
        value->SetBackgroundColour(background);
    }
    row->Add(label, 1, wxALIGN_CENTER_VERTICAL);
    row->Add(value, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, kRowGap);
    sizer->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, kRowGap);
    return value;
}

// Hours are neither padded nor limited: 3725 seconds give "1:02:05" and 360000 give "100:00:00".
wxString talProgressDialog::FormatTime(unsigned long seconds) {
    if (seconds == static_cast<unsigned long>(-1)) return _("Unknown");
    return wxString::Format("%lu:%02lu:%02lu", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

// A null label stands for a row the style did not ask for, so callers need not check. Unchanged
// text is not set again, which avoids needless redrawing.
void talProgressDialog::SetTimeLabel(unsigned long seconds, wxStaticText* label) {
    if (!label) return;
    const wxString text = FormatTime(seconds);
    if (label->GetLabel() != text) label->SetLabel(text);
}

void talProgressDialog::SetMessage(const wxString& message) {
    // Wrapping puts line breaks into the label's text, so Update and Pulse compare new messages
    // with this copy instead.
    m_message = message;
    m_msg->SetLabel(message);
    FitMessage();
}

void talProgressDialog::FitMessage() {
    // A message wider than the dialog wraps instead of being cut off.
    const int width = GetClientSize().x - 2 * kBorder;
    if (width > 0 && m_msg->GetBestSize().x > width) {
        m_msg->Wrap(width);
        // The wrapped message is taller, so the rows below it have to move down.
        Layout();
    }
}

wxString talProgressDialog::GetMessage() const {
    return m_message;
}

wxString talProgressDialog::GetTimeText(int row) const {
    const wxStaticText* label = row == 0 ? m_elapsed : (row == 1 ? m_estimated : m_remaining);
    return label ? label->GetLabel() : wxString();
}

bool talProgressDialog::Update(int value, const wxString& message, bool* skip) {
    // The cast keeps the division signed; with the unsigned factor a negative value would turn
    // into a huge positive one.
    value /= static_cast<int>(m_factor);
    // Only what the gauge shows is clamped; reaching the maximum is decided
    // on the value itself.
    if (m_gauge) m_gauge->SetValue(std::clamp(value, 0, m_gauge->GetRange()));
    if (!message.empty() && message != m_message) SetMessage(message);
    // A value of 0 gives no rate to extrapolate from, so the time labels keep their texts.
    if ((m_elapsed || m_estimated || m_remaining) && value != 0) {
        const long now = wxGetLocalTime();
        // If the clock was set back, the elapsed time counts as 0 instead of wrapping to a huge
        // unsigned number.
        const unsigned long elapsed = now > m_timeStart ? static_cast<unsigned long>(now - m_timeStart) : 0;
        m_estimate.Step(elapsed, value, m_maximum);
        SetTimeLabel(elapsed, m_elapsed);
        SetTimeLabel(m_estimate.displayed, m_estimated);
        SetTimeLabel(m_estimate.Remaining(elapsed), m_remaining);
    }
    if (value != m_maximum) {
        wxWindow::Update();
        // A skip is reported once, and only to a caller whose flag is still false. Until then the
        // request stays pending and the Skip button disabled.
        if (m_skip && skip && !*skip) {
            *skip = true;
            m_skip = false;
            if (m_btnSkip) m_btnSkip->Enable();
        }
        return m_state != Canceled;
    }
    return Finish(message);
}

bool talProgressDialog::Finish(const wxString& message) {
    // Further calls at the maximum return here, so the dialog is not shown modally a second time.
    if (m_state == Finished) return true;
    // Must come before ShowModal: OnCancel and OnClose pass their events on to the dialog's own
    // closing code only in this state.
    m_state = Finished;
    if (m_pdStyle & wxPD_AUTO_HIDE) {
        ReenableOtherWindows();
        Hide();
    } else {
        EnableCancelAsClose();
        DisableSkip();
        EnableCloseButton(true);
        if (message.empty()) SetMessage(_("Done."));
        // Blocks until the user closes the dialog.
        ShowModal();
    }
    SetTimeLabel(0, m_remaining);
    wxWindow::Update();
    return m_state != Canceled;
}

bool talProgressDialog::Pulse(const wxString& message, bool* skip) {
    if (m_gauge) m_gauge->Pulse();
    if (!message.empty() && message != m_message) SetMessage(message);
    if (m_elapsed || m_estimated || m_remaining) {
        const long now = wxGetLocalTime();
        SetTimeLabel(now > m_timeStart ? static_cast<unsigned long>(now - m_timeStart) : 0, m_elapsed);
        // With no value to extrapolate from, -1 makes FormatTime show "Unknown" in both rows.
        SetTimeLabel(static_cast<unsigned long>(-1), m_estimated);
        SetTimeLabel(static_cast<unsigned long>(-1), m_remaining);
    }
    wxWindow::Update();
    if (m_skip && skip && !*skip) {
        *skip = true;
        m_skip = false;
        if (m_btnSkip) m_btnSkip->Enable();
    }
    return m_state != Canceled;
}

bool talProgressDialog::Show(bool show) {
    // The other windows are enabled before this one disappears, so that one of them can take the
    // activation; otherwise another application's window could come to the front.
    if (!show) ReenableOtherWindows();
    return wxDialog::Show(show);
}

void talProgressDialog::ReenableOtherWindows() {
    if (m_pdStyle & wxPD_APP_MODAL) {
        m_winDisabler.reset();
    } else if (m_parentTop) {
        m_parentTop->Enable();
    }
}

void talProgressDialog::DisableCancel() {
    if (m_btnAbort) m_btnAbort->Disable();
}

void talProgressDialog::DisableSkip() {
    if (m_btnSkip) m_btnSkip->Disable();
}

// The button keeps the id wxID_CANCEL, so a press still reaches OnCancel, which in the Finished
// state lets the dialog close.
void talProgressDialog::EnableCancelAsClose() {
    if (!m_btnAbort) return;
    m_btnAbort->Enable();
    m_btnAbort->SetLabel(_("Close"));
}

void talProgressDialog::OnCancel(wxCommandEvent& event) {
    if (m_state == Finished) {
        event.Skip();  // the dialog's own handling ends it
        return;
    }
    // The dialog stays open; the owner sees false from its next Update or Pulse and ends the work.
    m_state = Canceled;
    DisableCancel();
    DisableSkip();
}

void talProgressDialog::OnSkip(wxCommandEvent&) {
    DisableSkip();
    m_skip = true;
}

// While work is running, closing counts as cancelling: the event is not skipped, so the default
// handling does not remove the window under its owner.
void talProgressDialog::OnClose(wxCloseEvent& event) {
    if (m_state == Uncancelable) {
        if (event.CanVeto()) event.Veto();
    } else if (m_state == Finished) {
        event.Skip();
    } else {
        m_state = Canceled;
        DisableCancel();
        DisableSkip();
    }
}

void talProgressDialog::OnPaint(wxPaintEvent& event) {
    const wxBitmap background = DaxSkinResource::GetInstance()->GetBitmap("dax_orgdownload_background");
    if (background.IsOk()) {
        wxPaintDC dc(this);
        dc.DrawBitmap(background, 0, 0, false);
    }
    event.Skip();
}
