#pragma once
// A peer reported to, or asked of, the server's hit list.
#include <wx/arrstr.h>
#include <wx/string.h>

/// A peer's name and IP address (in an add reply, the server's reason), a
/// description and evidence texts.
class HitListPeerBean {
public:
    wxString GetPeerName() const { return m_peerName; }
    void SetPeerName(const wxString& name) { m_peerName = name; }
    wxString GetPeerIp() const { return m_peerIp; }
    void SetPeerIp(const wxString& ip) { m_peerIp = ip; }
    wxString GetDesc() const { return m_desc; }
    void SetDesc(const wxString& desc) { m_desc = desc; }
    wxArrayString GetDiscordProof() const { return m_discordProof; }
    void SetDiscordProof(const wxArrayString& proof) { m_discordProof = proof; }
    /// Both name and IP are known.
    bool IsOK() const { return !m_peerName.empty() && !m_peerIp.empty(); }

private:
    wxString m_peerName;
    wxString m_peerIp;
    wxString m_desc;
    wxArrayString m_discordProof;
};
