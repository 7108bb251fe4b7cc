/*
 * Builds two dialogs: a contact request to accept or refuse, and a notice with an OK button. Each
 * window enters a list for its class when it is constructed and leaves it at the latest in its
 * destructor. The Find methods search these lists, so a caller can tell whether a matching window
 * is already open. The handlers call Destroy and end no modal loop, so the windows are meant for
 * Show, not ShowModal.
 */
#include "wxFriendDialog.h"

#include <algorithm>
#include <vector>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ChatHelpers.h"
#include "ContactRequests.h"

namespace {
constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX;

// The static inside the template gives each dialog class its own list, made on first use. The
// pointers do not own the dialogs.
template <class T>
std::vector<T*>& Open() {
    static std::vector<T*> open;
    return open;
}

// Does nothing for a dialog that is no longer listed, so it may run twice for the same one.
template <class T>
void Forget(T* dialog) {
    auto& open = Open<T>();
    open.erase(std::remove(open.begin(), open.end(), dialog), open.end());
}

// Falls back on the JID without its resource when the user has no name.
wxString DisplayName(const QJoinUser& user) {
    return user.GetUserNameW().empty() ? GetJidWithoutResource(user.GetUserJid()) : user.GetUserNameW();
}
}  // namespace

wxFriendDialog::wxFriendDialog(wxWindow* parent, const QJoinUser& user, int id, const wxString& title,
                               const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, title, pos, size, kStyle), m_jid(GetJidWithoutResource(user.GetUserJid())) {
    Open<wxFriendDialog>().push_back(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, wxString::Format(_("%s wants to add you as a friend."), DisplayName(user))),
               1, wxALL | wxEXPAND, 12);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* accept = new wxButton(this, wxID_OK, _("Accept"));
    // The cancel id makes wxWidgets press this button on Escape, so Escape refuses the request,
    // while closing the window gives no answer.
    auto* refuse = new wxButton(this, wxID_CANCEL, _("Refuse"));
    buttons->Add(accept, 0, wxRIGHT, 8);
    buttons->Add(refuse);
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 12);
    SetSizer(sizer);
    accept->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Answer(true); });
    refuse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Answer(false); });
    // Closing the window leaves the request unanswered, as it came.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
}

wxFriendDialog::~wxFriendDialog() { Forget(this); }

wxFriendDialog* wxFriendDialog::Find(const wxString& jid) {
    // The resource is cut off here as in the constructor, so a request from "anna@host/pc" finds
    // the window for "anna@host".
    const wxString bare = GetJidWithoutResource(jid);
    for (wxFriendDialog* dialog : Open<wxFriendDialog>())
        if (IsEqualJid(dialog->m_jid, bare) && !dialog->IsBeingDeleted()) return dialog;
    return nullptr;
}

// Sends the answer first, then takes the window out of use; both buttons end here.
void wxFriendDialog::Answer(bool accept) {
    chatkernel::AnswerContactRequest(m_jid, accept);
    // Destroy only schedules the deletion of a top-level window, so the destructor's own Forget
    // would come later.
    Forget(this);  // a new request of the same JID makes a new window
    Destroy();
}

// A notice is identified by its JID and its text together, so different notices from one person
// can be open side by side. The two flags are unused.
wxFileRespDlg::wxFileRespDlg(wxWindow* parent, const QJoinUser& user, bool, bool, const wxString& message, int id,
                             const wxString& title, const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, title, pos, size, kStyle),
      m_jid(GetJidWithoutResource(user.GetUserJid())),
      m_message(message) {
    Open<wxFileRespDlg>().push_back(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, message), 1, wxALL | wxEXPAND, 12);
    sizer->Add(new wxButton(this, wxID_OK, _("OK")), 0, wxALIGN_RIGHT | wxALL, 12);
    SetSizer(sizer);
    // Replaces the default handling of OK, which would only hide a dialog that is not modal and
    // leave it in the list.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Destroy(); }, wxID_OK);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
}

wxFileRespDlg::~wxFileRespDlg() { Forget(this); }

wxFileRespDlg* wxFileRespDlg::Find(const wxString& jid, const wxString& message) {
    const wxString bare = GetJidWithoutResource(jid);
    // A dialog waiting for its delayed deletion is still listed; IsBeingDeleted keeps it from
    // being returned.
    for (wxFileRespDlg* dialog : Open<wxFileRespDlg>())
        if (IsEqualJid(dialog->m_jid, bare) && dialog->m_message == message && !dialog->IsBeingDeleted()) return dialog;
    return nullptr;
}
