#pragma once
// What the local user store knows of one user, in the shape the client reads it.
#include <wx/string.h>

#include "DaxDataBase.h"

/// The account part of a user record (its base part): the user's JID.
class DaxUserAccount : public DaxDataBase {
public:
    DaxUserAccount() = default;
    explicit DaxUserAccount(const wxString& jid) : m_jid(jid) {}
    std::unique_ptr<DaxDataBase> Clone() const override { return std::make_unique<DaxUserAccount>(*this); }

    wxString GetText() const { return m_jid; }
    void SetUserJid(const wxString& jid) { m_jid = jid; }
    wxString GetUserJid() const { return m_jid; }
    /// A record is usable when it names a user.
    bool IsOk() const { return !m_jid.empty(); }

private:
    wxString m_jid;
};

/// One user of the local store; invalid (empty JID) when the store has no record.
class DaxUserSimpleInfo : public DaxUserAccount {
public:
    DaxUserSimpleInfo() = default;
    DaxUserSimpleInfo(const wxString& jid, const wxString& nick, int gender, const wxString& type,
                      const wxString& voipPhone = wxEmptyString)
        : DaxUserAccount(jid), m_nick(nick), m_gender(gender), m_type(type), m_voipPhone(voipPhone) {}
    std::unique_ptr<DaxDataBase> Clone() const override { return std::make_unique<DaxUserSimpleInfo>(*this); }

    bool IsValid() const { return IsOk(); }
    const DaxUserAccount& GetUserAccount() const { return *this; }
    wxString GetNick() const { return m_nick; }
    void SetNick(const wxString& nick) { m_nick = nick; }
    /// The JID with its resource, as a server reply gave it.
    wxString GetFullJid() const { return m_fullJid; }
    void SetFullJid(const wxString& jid) { m_fullJid = jid; }
    wxString GetUserName() const { return m_userName; }
    void SetUserName(const wxString& name) { m_userName = name; }
    /// 1 girl, anything else boy.
    int GetGender() const { return m_gender; }
    /// The sex as text ("1" girl); text that is not a number counts as 0.
    void SetSex(const wxString& sex) {
        long value = 0;
        m_gender = sex.ToLong(&value) ? static_cast<int>(value) : 0;
    }
    /// The server's user type ("66", "67", ...); empty when unknown.
    wxString GetUserType() const { return m_type; }
    /// The user's VoIP number; empty when unknown.
    wxString GetVoipPhone() const { return m_voipPhone; }
    /// The id of the user's department; empty when unknown.
    wxString GetDepartId() const { return m_departId; }
    void SetDepartId(const wxString& id) { m_departId = id; }

private:
    wxString m_nick;
    wxString m_fullJid;
    wxString m_userName;
    int m_gender = 0;
    wxString m_type;
    wxString m_voipPhone;
    wxString m_departId;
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
