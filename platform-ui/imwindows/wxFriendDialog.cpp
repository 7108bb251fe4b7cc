/*
 * Shows contact and group requests, and answers to the user's own requests, in windows that wait
 * for the user. Each window type has a list of its open windows: constructors add to it, and
 * answering or destruction removes from it. Looking up, showing again and counting all walk these
 * lists. Accepting or refusing passes the decision to chatkernel and then closes the window. The
 * MayWait functions count what is already open, so they are to be asked before a new window is
 * constructed.
 */
#include "wxFriendDialog.h"

#include <algorithm>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "AnnouncedText.h"
#include "ChatHelpers.h"
#include "ContactRequests.h"
#include "CoreLog.h"
#include "DaxTaskBarManager.h"
#include "qTipFrmBase.h"
#include "qTipFrmManager.h"

namespace {
constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX;

// Each dialog type gets its own list, kept in order of creation. It holds plain pointers and owns
// no window, so a dialog has to leave it before it is freed.
template <class T>
std::vector<T*>& Open() {
    static std::vector<T*> open;
    return open;
}

// May run twice for one dialog, first when it is answered and again in its destructor; the second
// call finds nothing to remove. The order of the others is kept.
template <class T>
void Forget(T* dialog) {
    auto& open = Open<T>();
    open.erase(std::remove(open.begin(), open.end(), dialog), open.end());
}

wxString DisplayName(const QJoinUser& user) {
    return user.GetUserNameW().empty() ? GetJidWithoutResource(user.GetUserJid()) : user.GetUserNameW();
}

/// A text over two buttons (wxID_OK and wxID_CANCEL) that call `answer`;
/// closing the window leaves the request unanswered.
template <class Dialog>
wxStaticText* LayOutRequest(Dialog* dialog, const wxString& text, const wxString& yes, const wxString& no) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* label = new wxStaticText(dialog, wxID_ANY, wxEmptyString);
    label->SetLabelText(AnnouncedText(text));  // a peer's name: "&" is no mnemonic, nor a line end many lines
    sizer->Add(label, 1, wxALL | wxEXPAND, 12);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* accept = new wxButton(dialog, wxID_OK, yes);
    auto* refuse = new wxButton(dialog, wxID_CANCEL, no);
    buttons->Add(accept, 0, wxRIGHT, 8);
    buttons->Add(refuse);
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 12);
    dialog->SetSizer(sizer);
    // These handlers do not skip the event, so wxDialog's own OK and Cancel handling, which merely
    // hides a window opened with Show, does not run.
    accept->Bind(wxEVT_BUTTON, [dialog](wxCommandEvent&) { dialog->Answer(true); });
    refuse->Bind(wxEVT_BUTTON, [dialog](wxCommandEvent&) { dialog->Answer(false); });
    // Without this handler wxDialog would turn closing into a click on wxID_CANCEL, and that would
    // send a refusal.
    dialog->Bind(wxEVT_CLOSE_WINDOW, [dialog](wxCloseEvent&) { dialog->Destroy(); });
    return label;
}
}  // namespace

// The JID is kept without its resource, so requests from two devices of one contact match the same
// window. Nothing here stops a second window for that JID: Find has to be asked first.
wxFriendDialog::wxFriendDialog(wxWindow* parent, const QJoinUser& user, int id, const wxString& title,
                               const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, title, pos, size, kStyle), m_jid(GetJidWithoutResource(user.GetUserJid())) {
    Open<wxFriendDialog>().push_back(this);
    LayOutRequest(this, wxString::Format(_("%s wants to add you as a friend."), DisplayName(user)), _("Accept"),
                  _("Refuse"));
}

wxFriendDialog::~wxFriendDialog() { Forget(this); }

wxFriendDialog* wxFriendDialog::Find(const wxString& jid) {
    const wxString bare = GetJidWithoutResource(jid);
    for (wxFriendDialog* dialog : Open<wxFriendDialog>())
        if (IsEqualJid(dialog->m_jid, bare) && !dialog->IsBeingDeleted()) return dialog;
    return nullptr;
}

void wxFriendDialog::Answer(bool accept) {
    chatkernel::AnswerContactRequest(m_jid, accept);
    Settled();
}

void wxFriendDialog::Settled() {
    Forget(this);  // a new request of the same JID makes a new window
    // A top-level window is deleted later, at idle time, so the button handler that led here can
    // still return through it.
    Destroy();
}

// The two flags are ignored; the message alone tells the outcome. It is kept whole in m_message
// although the label shows just a start of it, so Find can tell apart two answers that begin
// alike.
wxFileRespDlg::wxFileRespDlg(wxWindow* parent, const QJoinUser& user, bool, bool, const wxString& message, int id,
                             const wxString& title, const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, title, pos, size, kStyle),
      m_jid(GetJidWithoutResource(user.GetUserJid())),
      m_message(message) {
    Open<wxFileRespDlg>().push_back(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* label = new wxStaticText(this, wxID_ANY, wxEmptyString);
    label->SetLabelText(AnnouncedText(message));  // a peer's words: a start of them
    sizer->Add(label, 1, wxALL | wxEXPAND, 12);
    sizer->Add(new wxButton(this, wxID_OK, _("OK")), 0, wxALIGN_RIGHT | wxALL, 12);
    SetSizer(sizer);
    // wxDialog's own OK handling would hide the window without destroying it, and it would go on
    // counting towards kMaxWaitingAnswers.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Destroy(); }, wxID_OK);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
}

wxFileRespDlg::~wxFileRespDlg() { Forget(this); }

wxFileRespDlg* wxFileRespDlg::Find(const wxString& jid, const wxString& message) {
    const wxString bare = GetJidWithoutResource(jid);
    for (wxFileRespDlg* dialog : Open<wxFileRespDlg>())
        if (IsEqualJid(dialog->m_jid, bare) && dialog->m_message == message && !dialog->IsBeingDeleted()) return dialog;
    return nullptr;
}

wxGroupInviteDialog::wxGroupInviteDialog(wxWindow* parent, const QJoinUser& user, int id, const wxString& title,
                                         const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, title, pos, size, kStyle),
      m_jid(GetJidWithoutResource(user.GetUserJid())),
      m_groupId(user.GetGroupID()) {
    Open<wxGroupInviteDialog>().push_back(this);
    LayOutRequest(this, wxString::Format(_("%s invites you to join the group %s."), DisplayName(user), m_groupId),
                  _("Join"), _("Refuse"));
}

wxGroupInviteDialog::~wxGroupInviteDialog() { Forget(this); }

// The inviter is compared as a bare JID, the group id exactly, including its case.
wxGroupInviteDialog* wxGroupInviteDialog::Find(const wxString& jid, const wxString& groupId) {
    const wxString bare = GetJidWithoutResource(jid);
    for (wxGroupInviteDialog* dialog : Open<wxGroupInviteDialog>())
        if (IsEqualJid(dialog->m_jid, bare) && dialog->m_groupId == groupId && !dialog->IsBeingDeleted())
            return dialog;
    return nullptr;
}

// The list is in order of creation, so the first match is the oldest invitation.
wxGroupInviteDialog* wxGroupInviteDialog::FindFrom(const wxString& jid) {
    const wxString bare = GetJidWithoutResource(jid);
    for (wxGroupInviteDialog* dialog : Open<wxGroupInviteDialog>())
        if (IsEqualJid(dialog->m_jid, bare) && !dialog->IsBeingDeleted()) return dialog;
    return nullptr;
}

// The group service needs both the group and the inviter, so one inviter's invitations to several
// groups are answered separately.
void wxGroupInviteDialog::Answer(bool accept) {
    chatkernel::AnswerGroupRequest(m_groupId, m_jid, accept);
    Forget(this);
    Destroy();
}

// The creator's JID is kept because Answer sends the decision to the creator; this window has no
// inviter. A group without a name is shown by its id.
wxGroupDialog::wxGroupDialog(wxWindow* parent, const QSearchGroupResult& group, int id, const wxString& title,
                             const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, title, pos, size, kStyle),
      m_groupId(group.GetGroupID()),
      m_creatorId(GetJidWithoutResource(group.GetCreaterID())) {
    Open<wxGroupDialog>().push_back(this);
    const wxString name = group.GetGroupName().empty() ? m_groupId : group.GetGroupName();
    m_content = LayOutRequest(this, wxString::Format(_("Join the group %s?"), name), _("Join"), _("Refuse"));
}

wxGroupDialog::~wxGroupDialog() { Forget(this); }

wxGroupDialog* wxGroupDialog::Find(const wxString& groupId) {
    for (wxGroupDialog* dialog : Open<wxGroupDialog>())
        if (dialog->m_groupId == groupId && !dialog->IsBeingDeleted()) return dialog;
    return nullptr;
}

// Replaces the whole question set by the constructor. The new text may need another height, hence
// the new layout.
void wxGroupDialog::SetGroupContent(const wxString& content) {
    m_content->SetLabelText(AnnouncedText(content));
    Layout();
}

// Gives the text as shown, with the mnemonic escaping undone: after a long SetGroupContent this is
// the shortened text.
wxString wxGroupDialog::GetGroupContent() const { return m_content->GetLabelText(); }

void wxGroupDialog::Answer(bool accept) {
    chatkernel::AnswerGroupRequest(m_groupId, m_creatorId, accept);
    Forget(this);
    Destroy();
}

namespace {
template <class T, class Match>
size_t ShowEach(Match match) {
    size_t shown = 0;
    // Walks a copy, because Show and Raise can run event handlers that open or forget a dialog,
    // which would invalidate iterators into the list itself.
    for (T* dialog : std::vector<T*>(Open<T>()))
        if (!dialog->IsBeingDeleted() && match(*dialog)) {
            dialog->Show();
            dialog->Raise();
            ++shown;
        }
    return shown;
}
}  // namespace

// For kinds about a person the key is a JID and is compared without its resource; for a join query
// or a room invitation it is used as given. Unknown kinds show nothing and give 0.
size_t ShowWaitingRequests(const wxString& key, int kind) {
    const wxString bare = GetJidWithoutResource(key);
    if (kind == TASK_FLASH_FRIEND_REQUEST)
        return ShowEach<wxFriendDialog>([&](const wxFriendDialog& d) { return IsEqualJid(d.GetJid(), bare); });
    if (kind == TASK_FLASH_GROUP_INVITE)
        return ShowEach<wxGroupInviteDialog>([&](const wxGroupInviteDialog& d) { return IsEqualJid(d.GetJid(), bare); });
    if (kind == TASK_FLASH_GROUP_QUERY)
        return ShowEach<wxGroupDialog>([&](const wxGroupDialog& d) { return d.GetGroupId() == key; });
    // These four kinds share one window type that does not record its kind, so each of them brings
    // up all answers from that JID.
    if (kind >= 13 && kind <= 16)
        return ShowEach<wxFileRespDlg>([&](const wxFileRespDlg& d) { return IsEqualJid(d.GetJid(), bare); });
    if (kind == TASK_NOTICE_ROOM_INVITE) {
        // The manager holds one tip per key, so the result is 0 or 1.
        qTipFrmBase* tip = qTipFrmManager::GetInstance()->Find(key);
        if (!tip || tip->IsBeingDeleted()) return 0;
        tip->Show();
        tip->Raise();
        return 1;
    }
    return 0;
}

namespace {
template <class T, class Match>
size_t CountEach(Match match) {
    return std::count_if(Open<T>().begin(), Open<T>().end(),
                         [&](const T* dialog) {
                             // A closed window waiting for idle time to be freed no longer counts.
                             return !dialog->IsBeingDeleted() && !wxPendingDelete.Member(const_cast<T*>(dialog)) &&
                                    match(*dialog);
                         });
}
}  // namespace

namespace {
/// Whether a window may open; when not, logs `why` the first time in a row.
bool Admit(bool fits, bool& told, const wxString& why) {
    // The flag belongs to the caller and outlives the call. For refused, refused, fits, refused,
    // the first and the last refusal are logged.
    if (fits) {
        told = false;
        return true;
    }
    if (!told) chatkernel::LogWarning(why + " (told once until one is shown again)");
    told = true;
    return false;
}
}  // namespace

bool MayWaitForGroupRequest(const wxString& inviter) {
    // Shared by both limits and by all inviters: after one refusal the log stays quiet until some
    // request fits.
    static bool told = false;
    const auto any = [](const auto&) { return true; };
    // Invitations and join queries share this limit: 10 of one and 6 of the other make 16, and the
    // next is refused whoever sent it.
    if (CountEach<wxGroupInviteDialog>(any) + CountEach<wxGroupDialog>(any) >= kMaxWaitingGroupRequests)
        return Admit(false, told, "group requests wait in the records: too many windows are waiting");
    const wxString bare = GetJidWithoutResource(inviter);
    // An inviter with 2 waiting invitations may add a third, and with 3 is refused. An empty
    // inviter counts as 0, so a join query is held to the common limit alone.
    const size_t fromInviter =
        bare.empty() ? 0 : CountEach<wxGroupInviteDialog>([&](const wxGroupInviteDialog& d) { return IsEqualJid(d.GetJid(), bare); });
    return Admit(fromInviter < kMaxGroupInvitationsPerInviter, told,
                 "group invitations from " + bare + " wait in the records: earlier ones are still waiting");
}

bool MayWaitForAnswer() {
    static bool told = false;
    // With 15 answers waiting one more fits; with 16 it is refused. The flag is separate from that
    // of the group requests, so neither silences the other.
    return Admit(CountEach<wxFileRespDlg>([](const wxFileRespDlg&) { return true; }) < kMaxWaitingAnswers, told,
                 "answers to own requests wait in the records: too many windows are waiting");
}
