/*
 * Shows the parties of one session and turns button clicks into requests to the client. State
 * changes arrive through UpdateCall, directly or by way of ApplyLineState, which changes the rows
 * and then sets the buttons from the active row. The click handlers combine the session id with
 * that row's key to name the call, so the session id must be set before the window is used.
 * Closing removes the window from the session map before it is destroyed.
 */
#include "DeskcallTipFrame.h"

#include <wx/button.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/textdlg.h>

#include "CallId.h"
#include "CallLib.h"
#include "CallStateList.h"
#include "DeskcallLogic.h"
#include "HostCallbacks.h"
#include "SessionWindowMap.h"
#include "SkinWindowEngine.h"

namespace {
// The event table routes clicks by these ids. The fourth button is also made with ID_TRANSFER, so
// its clicks would reach OnTransfer too; the rules below keep it disabled.
enum { ID_PANEL = 1001, ID_LIST = 1002, ID_ANSWER = 1003, ID_HANGUP = 1004, ID_TRANSFER = 5000 };

wxString Text(const char* utf8) { return wxString::FromUTF8(utf8); }

// One row of the button table. The state text is the key: UpdateButtons compares it exactly with
// the text stored in the row, so a state spelled differently here and in UpdateCall would match no
// rule.
struct ButtonRule {
    const char* state;
    const char* answerLabel;
    bool answer, hangUp, transfer, other;
};

// The buttons each call state allows.
const ButtonRule kButtonRules[] = {
    {"初始状态", "接听", true, true, false, false}, {"等待接通", "接听", false, true, false, false},
    {"响铃中", "接听", true, true, false, false},   {"响铃", "接听", true, true, false, false},
    {"通话中", "保持", false, true, true, false},   {"保持中", "接听", true, true, false, false},
    {"会议中", "接听", false, true, false, false},  {"己挂机", "接听", false, false, false, false},
    {"线路忙", "接听", false, false, false, false}, {"未知状态", "接听", false, false, false, false},
};
}  // namespace

wxBEGIN_EVENT_TABLE(DeskcallTipFrame, qTipFrmBase)
    EVT_BUTTON(ID_ANSWER, DeskcallTipFrame::OnAnswer)
    EVT_BUTTON(ID_HANGUP, DeskcallTipFrame::OnHangUp)
    EVT_BUTTON(ID_TRANSFER, DeskcallTipFrame::OnTransfer)
    EVT_CLOSE(DeskcallTipFrame::OnClose)
wxEND_EVENT_TABLE()

DeskcallTipFrame::DeskcallTipFrame(wxWindow* parent, wxWindowID, const wxString&, const wxPoint&, const wxSize&, long)
    : qTipFrmBase(parent) {
    auto* panel = new wxPanel(this, ID_PANEL, wxPoint(0, 0), wxSize(385, 219), wxTAB_TRAVERSAL | wxNO_BORDER);
    m_list = new CallStateList(panel, ID_LIST, wxPoint(3, 7), wxSize(382, 163), wxBORDER_SIMPLE);
    m_answer = new wxButton(panel, ID_ANSWER, Text("保持"), wxPoint(10, 187), wxSize(75, 25), 0, wxDefaultValidator,
                            "WxButton1");
    m_hangUp = new wxButton(panel, ID_HANGUP, Text("挂断"), wxPoint(96, 188), wxSize(75, 25), 0, wxDefaultValidator,
                            "WxButton2");
    m_transfer = new wxButton(panel, ID_TRANSFER, Text("转移"), wxPoint(183, 187), wxSize(75, 25), 0,
                              wxDefaultValidator, "WxButton3");
    m_other = new wxButton(panel, ID_TRANSFER, Text("其它"), wxPoint(301, 185), wxSize(75, 25), 0, wxDefaultValidator,
                           "WxButton4");
    // Runs before the list's own selection, so the buttons follow the row
    // selected before the click.
    m_list->Bind(wxEVT_LEFT_DOWN, &DeskcallTipFrame::OnListClick, this);

    SetTitle("ConsolePan");
    SetIcon(wxNullIcon);
    SetSize(121, 83, 393, 253, wxSIZE_AUTO);
    Centre(wxBOTH);
    SkinWindowEngine::Get()->Attach(this, "MsgTip_Frame", SkinWindowEngine::kFrame, 0);
}

// Covers a window destroyed without a close event. After OnClose it changes nothing, as the entry
// no longer holds this window.
DeskcallTipFrame::~DeskcallTipFrame() { SessionWindowMap::Get().ClearEntry(m_sessionId, this); }

void DeskcallTipFrame::OnClose(wxCloseEvent&) {
    // Gone from the map at once: a later message of the session opens a new window.
    SessionWindowMap::Get().ClearEntry(m_sessionId, this);
    // Deletion of a top-level window is deferred by wxWidgets, so an UpdateCall that closed its
    // own window can still return through a live object.
    Destroy();
}

void DeskcallTipFrame::UpdateCall(const wxString& number, const wxString& state) {
    HostCallbacks& host = HostCallbacks::Get();
    // An empty list first gets a row for the record the host gives for an empty number. If that
    // record's number is 101 and the update is for 102, the list ends with two rows, 101 and 102.
    if (m_list->GetRowCount() == 0) {
        PhoneInfoRecord placeholder = host.LookUpContact(wxString());
        placeholder.SetState(state);
        m_list->AddOrUpdate(placeholder.GetNumber(), placeholder);
    }
    if (state == Text("己挂机") || state == Text("线路忙")) {
        // When the party that has hung up or is busy is the one the host names for an empty
        // number, the session's window closes. Another party's end only changes its row. The
        // return keeps the closing window from being updated further.
        if (number == host.LookUpContact(wxString()).GetNumber()) {
            Close(false);
            return;
        }
    }
    PhoneInfoRecord record = host.LookUpContact(number);
    record.SetState(state);
    m_list->AddOrUpdate(number, record);
    // With two rows both sides share these states: if 102 is put on hold, the row of 101 shows it
    // as well. With three or more rows each keeps its own state. Busy is not shared.
    if (m_list->GetRowCount() == 2 && (state == Text("通话中") || state == Text("保持中") || state == Text("己挂机")))
        m_list->SetAllStates(state);
    UpdateButtons();
    m_list->Refresh();
}

void DeskcallTipFrame::ApplyLineState(const wxString& number, int lineState, const wxString& session) {
    // An idle line counts in whichever window hears of it, while other line states are dropped
    // unless the session matches.
    if (lineState != 0 && m_sessionId != session) return;
    // 0 becomes the hung-up text and 1 the busy text. Another value gives an empty state, which
    // matches no button rule and so leaves the buttons as they were.
    const wxString state = lineState == 0 ? Text("己挂机") : lineState == 1 ? Text("线路忙") : wxString();
    UpdateCall(number, state);
}

void DeskcallTipFrame::UpdateButtons() {
    const PhoneInfoRecord* row = m_list->GetActiveRow();
    // Without an active row the buttons keep their last setting.
    if (!row) return;
    for (const ButtonRule& rule : kButtonRules) {
        if (row->GetState() != Text(rule.state)) continue;
        m_answer->SetLabel(Text(rule.answerLabel));
        m_answer->Enable(rule.answer);
        m_hangUp->Enable(rule.hangUp);
        m_transfer->Enable(rule.transfer);
        m_other->Enable(rule.other);
        return;
    }
}

void DeskcallTipFrame::OnListClick(wxMouseEvent& event) {
    UpdateButtons();
    // Passes the click on to the list, which would otherwise never select the row.
    event.Skip();
}

// Leaves the target untouched when it answers false, so callers must test the result before using
// the call.
bool DeskcallTipFrame::ActiveCall(CallId* call) const {
    if (!m_list->GetActiveRow()) return false;
    *call = CallId(std::string(m_sessionId.utf8_str()), std::string(m_list->GetActiveKey().utf8_str()));
    return true;
}

void DeskcallTipFrame::OnAnswer(wxCommandEvent&) {
    CallId call;
    CallLib* client = DeskcallLogic::GetInstance().GetCallLib();
    if (client && ActiveCall(&call)) client->takeCall(call);
}

void DeskcallTipFrame::OnHangUp(wxCommandEvent&) {
    CallId call;
    CallLib* client = DeskcallLogic::GetInstance().GetCallLib();
    if (client && ActiveCall(&call)) client->clearCall(call);
}

void DeskcallTipFrame::OnTransfer(wxCommandEvent&) {
    CallId call;
    CallLib* client = DeskcallLogic::GetInstance().GetCallLib();
    // The call is fixed before the dialog opens, so a change of the selected row while the dialog
    // is up cannot redirect the transfer.
    if (!client || !ActiveCall(&call)) return;
    wxString message = Text("拨打电话,请输入号码:\n");
    for (;;) {
        wxTextEntryDialog dialog(nullptr, message, Text("请输入号码:"), wxEmptyString, wxOK | wxCANCEL);
        // Cancelling ends the loop with no request sent.
        if (dialog.ShowModal() != wxID_OK) return;
        const std::string number(dialog.GetValue().utf8_str());
        // A space or control character would add arguments or lines to the
        // request: ask again, saying why.
        if (RpcChannel::IsPlainArgument(number)) {
            client->transferCall(call, number);
            return;
        }
        message = _("A number cannot hold spaces or control characters; nothing was sent.") + "\n" +
                  Text("拨打电话,请输入号码:\n");
    }
}
