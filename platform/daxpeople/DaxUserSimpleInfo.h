#pragma once
// What the local user store knows of one user, in the shape the client reads it.
#include <wx/string.h>

/// The account part of a user record: the user's JID.
class DaxUserAccount {
public:
    DaxUserAccount() = default;
    explicit DaxUserAccount(const wxString& jid) : m_jid(jid) {}
    wxString GetText() const { return m_jid; }

private:
    wxString m_jid;
};

/// One user of the local store; invalid (empty JID) when the store has no record.
class DaxUserSimpleInfo {
public:
    DaxUserSimpleInfo() = default;
    DaxUserSimpleInfo(const wxString& jid, const wxString& nick, int gender, const wxString& type,
                      const wxString& voipPhone = wxEmptyString)
        : m_account(jid), m_nick(nick), m_gender(gender), m_type(type), m_voipPhone(voipPhone) {}

    bool IsValid() const { return !m_account.GetText().empty(); }
    const DaxUserAccount& GetUserAccount() const { return m_account; }
    wxString GetNick() const { return m_nick; }
    /// 1 girl, anything else boy.
    int GetGender() const { return m_gender; }
    /// The server's user type ("66", "67", ...); empty when unknown.
    wxString GetUserType() const { return m_type; }
    /// The user's VoIP number; empty when unknown.
    wxString GetVoipPhone() const { return m_voipPhone; }

private:
    DaxUserAccount m_account;
    wxString m_nick;
    int m_gender = 0;
    wxString m_type;
    wxString m_voipPhone;
};

/// The record of `jid` (resource ignored, case-insensitive): one stored with
/// SetUserSimpleInfo, else the organisation record of the people store of the
/// signed-in user (its name as the nick; VoIP number, type and sex from the
/// downloaded organisation); invalid when unknown.
DaxUserSimpleInfo GetUserSimpleInfo(const wxString& jid);
/// Stores or replaces the record of its JID.
void SetUserSimpleInfo(const DaxUserSimpleInfo& info);
/// Forgets every record.
void ClearUserSimpleInfo();
