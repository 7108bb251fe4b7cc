#pragma once
// The answer windows of contact and group requests: a friend request, a
// group invitation, a group join query, and an answer to the user's own
// request.
#include <wx/dialog.h>

class QJoinUser;
class QSearchGroupResult;
class wxStaticText;

/// A friend request waiting for the user's answer; one per requesting JID
/// (a repeated request finds the waiting one). Accept allows the requester
/// to see the user's presence and asks for theirs; Refuse says no.
class wxFriendDialog : public wxDialog {
public:
    wxFriendDialog(wxWindow* parent, const QJoinUser& user, int id, const wxString& title, const wxPoint& pos,
                   const wxSize& size);
    ~wxFriendDialog() override;
    /// The waiting request of `jid` (bare), or null.
    static wxFriendDialog* Find(const wxString& jid);
    const wxString& GetJid() const { return m_jid; }
    /// Answers the request and closes the window (what the buttons do).
    void Answer(bool accept);
    /// Closes the window unanswered: the request was settled elsewhere.
    void Settled();

private:
    wxString m_jid;
};

/// The answer to one of the user's own requests; one per JID and answer.
class wxFileRespDlg : public wxDialog {
public:
    wxFileRespDlg(wxWindow* parent, const QJoinUser& user, bool isFriend, bool agreed, const wxString& message, int id,
                  const wxString& title, const wxPoint& pos, const wxSize& size);
    ~wxFileRespDlg() override;
    static wxFileRespDlg* Find(const wxString& jid, const wxString& message);
    const wxString& GetMessage() const { return m_message; }
    const wxString& GetJid() const { return m_jid; }

private:
    wxString m_jid;
    wxString m_message;
};

/// An invitation into a group waiting for the user's answer; one per
/// inviter and group. Join and Refuse answer the group service.
class wxGroupInviteDialog : public wxDialog {
public:
    wxGroupInviteDialog(wxWindow* parent, const QJoinUser& user, int id, const wxString& title, const wxPoint& pos,
                        const wxSize& size);
    ~wxGroupInviteDialog() override;
    static wxGroupInviteDialog* Find(const wxString& jid, const wxString& groupId);
    /// The oldest waiting invitation from `jid` (bare), or null.
    static wxGroupInviteDialog* FindFrom(const wxString& jid);
    const wxString& GetJid() const { return m_jid; }
    /// Answers the invitation and closes the window.
    void Answer(bool accept);

private:
    wxString m_jid;
    wxString m_groupId;
};

/// A group the user may join, waiting for the user's answer; one per group.
class wxGroupDialog : public wxDialog {
public:
    wxGroupDialog(wxWindow* parent, const QSearchGroupResult& group, int id, const wxString& title,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(337, 170));
    ~wxGroupDialog() override;
    static wxGroupDialog* Find(const wxString& groupId);
    const wxString& GetGroupId() const { return m_groupId; }
    /// The text shown about the group.
    void SetGroupContent(const wxString& content);
    wxString GetGroupContent() const;
    /// Answers the query and closes the window.
    void Answer(bool accept);

private:
    wxString m_groupId;
    wxString m_creatorId;
    wxStaticText* m_content = nullptr;
};

/// Shows the request windows waiting behind a tray entry of `key` and
/// `kind` (11 friend requests of a JID, 17 its group invitations, 12 the
/// join query of a group, 13-16 answers from a JID); the number shown.
size_t ShowWaitingRequests(const wxString& key, int kind);

// A colleague reaches these windows through the group service (inviting the
// user into groups, making groups the user is asked to join, answering):
// each waits in a window of its own until answered, so their number is bounded.
constexpr size_t kMaxWaitingGroupRequests = 16;
constexpr size_t kMaxGroupInvitationsPerInviter = 3;
constexpr size_t kMaxWaitingAnswers = 16;
/// Whether another group invitation from `inviter` (bare), or a join query
/// (`inviter` empty), may wait in a window; the log says why not, once until
/// one may again.
bool MayWaitForGroupRequest(const wxString& inviter);
/// Whether another answer to the user's own requests may wait in a window.
bool MayWaitForAnswer();
