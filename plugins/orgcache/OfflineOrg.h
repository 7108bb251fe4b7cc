#pragma once
// The organisation download request and the reply it is read from.
#include <wx/string.h>

#include "Packet_Iq.h"

/// The namespace of the organisation download.
extern const char* const kOfflineOrgNamespace;

/// `<x xmlns="jabber:iq:downloadallusers" downloadtime ="...">`: asks for
/// the users changed since the download time ("0": every user).
class WXEXPORT OfflineOrg : public Packet_Iq {
public:
    OfflineOrg() = default;
    explicit OfflineOrg(const wxString& text) : Packet_Iq(text) {}
    explicit OfflineOrg(const Packet_Iq& received) : Packet_Iq(received) {}
    OfflineOrg(const OfflineOrg& other) = default;
    OfflineOrg& operator=(const OfflineOrg& other) = default;
    ~OfflineOrg() override;

    wxString GetDownloadTime() const { return m_downloadTime; }
    void SetDownloadTime(const wxString& time) { m_downloadTime = time; }

    wxString GetChildElementXML() const override;

private:
    wxString m_downloadTime;
};
