/*
 * Runs one chat window, for a single peer or a group room. Incoming lines go through AppendLine
 * into m_lines and a text buffer that FlushTranscript writes out later; SendInput sends the input
 * box's text and writes it to the transcript at once. A group room sends the user's own lines
 * back, so SendInput leaves each text in m_pendingEchoes for AppendLine to drop. MessageManager
 * does the joining, sending and recording and keeps track of the window, so it must be told when
 * the room's id changes or the window goes.
 */
#include "DaxChatRoom.h"

#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "AutomationEventTypes.h"
#include "ChatHelpers.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "DaxTaskBarManager.h"
#include "FileTransferManager.h"
#include "MessageManager.h"
#include "RoomMembers.h"
#include "qTipFrmManager.h"

namespace {
wxString Now() {
    return wxDateTime::Now().Format("%Y-%m-%d %H:%M:%S");
}
/// Tells the event centre's listeners that a room's window opened or closed:
/// the integer is the room kind (1 single chat, 3 group room), the string the room.
void AnnounceRoom(wxEventType type, const wxString& roomId, bool multiUser) {
    wxCommandEvent event(type);
    event.SetInt(multiUser ? 3 : 1);
    event.SetString(roomId);
    DaxJabberEventCenter::GetInstance()->SendEvent(event);
}
/// The clock part of a "YYYY-MM-DD HH:MM:SS" time, the whole text otherwise.
wxString ClockOf(const wxString& time) {
    // A full time has 19 characters: "2024-03-05 09:30:00" loses its first 11 and gives
    // "09:30:00".
    return time.length() == 19 ? time.Mid(11) : time;
}
}  // namespace

DaxChatRoom::DaxChatRoom(const wxString& roomId, const wxString& title, bool multiUser)
    : wxFrame(nullptr, wxID_ANY, title.empty() ? roomId : title, wxDefaultPosition, wxSize(420, 380)),
      m_roomId(roomId),
      m_multiUser(multiUser) {
    auto* panel = new wxPanel(this);
    m_transcript = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2);
    m_input = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 70), wxTE_MULTILINE);
    auto* send = new wxButton(panel, wxID_OK, _("Send"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_transcript, 1, wxEXPAND | wxALL, 4);
    sizer->Add(m_input, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    sizer->Add(send, 0, wxALIGN_RIGHT | wxALL, 4);
    panel->SetSizer(sizer);
    send->Bind(wxEVT_BUTTON, &DaxChatRoom::OnSend, this);
    // Bound before the frame is first shown, so that the first Show already reaches OnShow. The
    // text boxes also exist before Join and the announcement, in case either leads to a call back
    // into this window.
    Bind(wxEVT_SHOW, &DaxChatRoom::OnShow, this);
    if (m_multiUser) Join();
    AnnounceRoom(talEVT_CHATROOM_OPENED, m_roomId, m_multiUser);
}

DaxChatRoom::~DaxChatRoom() {
    AnnounceRoom(talEVT_CHATROOM_CLOSED, m_roomId, m_multiUser);
    if (m_multiUser) Leave();
    // The manager must not keep a pointer to a deleted window; this also covers windows that go
    // without CloseRoom.
    MessageManager::GetInstance()->ForgetRoom(this);
}

void DaxChatRoom::Join() {
    MessageManager::GetInstance()->JoinRoom(m_roomId, true);
}

void DaxChatRoom::Leave() {
    MessageManager::GetInstance()->JoinRoom(m_roomId, false);
}

// Returns false when the line is the echo of one already shown by SendInput, true when it was
// added. One echo uses up one entry: after sending "hi" twice, two echoes are dropped and a third
// "hi" is shown. A line under the own nick with no matching entry is shown too.
bool DaxChatRoom::AppendLine(const ChatLine& line) {
    if (m_multiUser && !line.outgoing && line.sender == MessageManager::GetInstance()->GetOwnNick()) {
        const int pending = m_pendingEchoes.Index(line.text);
        if (pending != wxNOT_FOUND) {
            m_pendingEchoes.RemoveAt(static_cast<size_t>(pending));
            return false;
        }
    }
    m_lines.push_back(line);
    const wxString who = line.senderName.empty() ? line.sender : line.senderName;
    // Each write makes the text view lay out and scroll; a burst is written at once.
    if (m_pendingText.empty()) CallAfter(&DaxChatRoom::FlushTranscript);
    m_pendingText << who << "  " << ClockOf(line.time) << "\n" << line.text << "\n";
    return true;
}

void DaxChatRoom::FlushTranscript() {
    // An early flush from GetTranscript or SendInput leaves the queued call with nothing to do.
    if (m_pendingText.empty()) return;
    wxString text;
    text.swap(m_pendingText);
    m_transcript->AppendText(text);
}

void DaxChatRoom::AppendMessage(const wxString& sender, const wxString& text) {
    ChatLine line;
    line.sender = sender;
    line.time = Now();
    line.text = text;
    // Takes the same path as received lines, with the same echo check and delayed writing.
    AppendLine(line);
}

wxString DaxChatRoom::GetTranscript() {
    // Lines still waiting in the buffer must be in the answer.
    FlushTranscript();
    return m_transcript->GetValue();
}

void DaxChatRoom::SetInput(const wxString& text) {
    m_input->SetValue(text);
}

// Without `append`, whatever the user has typed is replaced.
void DaxChatRoom::AppendWriteMessage(const wxString& text, bool append) {
    if (append)
        m_input->AppendText(text);
    else
        m_input->SetValue(text);
}

wxString DaxChatRoom::GetInput() const {
    return m_input->GetValue();
}

void DaxChatRoom::DisEditableRoom(bool locked) {
    // The flag is the reverse of wx's: true stops typing, though SetInput can still fill the box.
    m_input->SetEditable(!locked);
}

bool DaxChatRoom::IsInputEditable() const {
    return m_input->IsEditable();
}

void DaxChatRoom::AddDepart2ChatRoom(const wxArrayString& departs) {
    for (const wxString& depart : departs) {
        m_invitedDeparts.Add(depart);
        // Someone in several departments or groups is invited once, because AddUser2ChatRoom skips
        // those in m_invited.
        AddUser2ChatRoom(GetDepartMembers(depart));
    }
}

void DaxChatRoom::AddGroup2ChatRoom(const wxArrayString& groups) {
    for (const wxString& group : groups) {
        m_invitedGroups.Add(group);
        AddUser2ChatRoom(GetGroupMembers(group));
    }
}

// Blank text is refused, but other text is sent with its outer blanks. On failure the input stays,
// so the user can try again.
bool DaxChatRoom::SendInput() {
    const wxString text = m_input->GetValue();
    if (text.Strip(wxString::both).empty()) return false;
    MessageManager* messages = MessageManager::GetInstance();
    if (!messages->SendToRoom(m_roomId, m_multiUser, text)) return false;
    // Noted only after a successful send, since a text that never left has no echo to drop.
    if (m_multiUser) m_pendingEchoes.Add(text);
    ChatLine line;
    line.sender = m_multiUser ? messages->GetOwnNick() : GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid());
    line.senderName = _("Me");
    line.time = Now();
    line.text = text;
    line.outgoing = true;
    FlushTranscript();  // the own line goes after what came before it
    m_lines.push_back(line);
    m_transcript->AppendText(line.senderName + "  " + ClockOf(line.time) + "\n" + text + "\n");
    messages->RecordLine(*this, line, false);
    m_input->Clear();
    return true;
}

void DaxChatRoom::ShowRoom() {
    if (IsIconized()) Iconize(false);
    Show();
    Raise();
}

void DaxChatRoom::CloseRoom() {
    // wx deletes a frame later, when idle, so `this` is still valid on the next line; forgetting
    // the room now keeps the manager from handing out a closing window.
    Destroy();
    MessageManager::GetInstance()->ForgetRoom(this);
}

// Turns a single chat into a group room, in that direction only; an empty id or an existing group
// room changes nothing. The manager forgets the window before its id and kind change and adopts it
// afterwards, and Join needs the new id.
void DaxChatRoom::SetMutlChatRoom(const wxString& roomId) {
    if (roomId.empty() || m_multiUser) return;
    MessageManager::GetInstance()->ForgetRoom(this);
    m_roomId = MessageManager::RoomKey(roomId, true);
    m_multiUser = true;
    SetTitle(roomId);
    MessageManager::GetInstance()->AdoptRoom(this);
    Join();
}

// Returns the number of invitations sent, 0 in a single chat. Addresses are compared without their
// resource, so "ann@host/home" and "ann@host/work" count as one person, even within one call.
int DaxChatRoom::AddUser2ChatRoom(const wxArrayString& jids) {
    if (!m_multiUser) return 0;
    const wxString me = DaxJabberJob::GetInstance()->GetMyJid();
    int sent = 0;
    for (const wxString& jid : jids) {
        if (jid.empty() || IsEqualJid(jid, me) || m_invited.Index(GetJidWithoutResource(jid)) != wxNOT_FOUND) continue;
        if (MessageManager::GetInstance()->Invite(m_roomId, GetJidWithoutResource(jid))) ++sent;
        m_invited.Add(GetJidWithoutResource(jid));
    }
    return sent;
}

void DaxChatRoom::OnSend(wxCommandEvent&) {
    SendInput();
}

void DaxChatRoom::OnShow(wxShowEvent& event) {
    // Skipped first so that wx's own handling goes on when the window is hidden as well.
    event.Skip();
    if (!event.IsShown()) return;
    // Shown: the waiting entry and its toaster have done their work.
    DaxRecordManager::GetInstance()->MarkRead(m_roomId);
    // The kind codes here are 4 and 0, not the 3 and 1 of AnnounceRoom.
    DaxTaskBarManager::GetInstance()->StopFlashTask(m_roomId, m_multiUser ? 4 : 0, wxEmptyString);
    qTipFrmManager::GetInstance()->UnRegister(m_roomId);
}

bool DaxChatRoom::SendFile() {
    // Noted before the checks, so refused and cancelled attempts are listed as well.
    m_startedActions.Add("SendFile");
    if (m_multiUser) return false;  // files go to one peer
    wxFileDialog dialog(this, _("Send a file"), wxEmptyString, wxEmptyString, "*",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return false;
    return FileTransferManager::GetInstance()->SendFile(m_roomId, dialog.GetPath());
}

// Seams: the client has no audio, video, conference or fax start of its own yet.
void DaxChatRoom::BeginAudio() { m_startedActions.Add("BeginAudio"); }
void DaxChatRoom::BeginVideo() { m_startedActions.Add("BeginVideo"); }
void DaxChatRoom::BeginVideoConference() { m_startedActions.Add("BeginVideoConference"); }
void DaxChatRoom::BeginNetFax() { m_startedActions.Add("BeginNetFax"); }
