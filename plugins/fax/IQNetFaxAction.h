#pragma once
// The fax action: request and reply packet of send, resend and getresult.
#include <wx/string.h>

#include "FaxBeans.h"
#include "Packet_Iq.h"

/// The namespace of the fax actions.
extern const char* const kNetFaxActionNamespace;

/// Which fax action a packet carries; 0 selects none.
enum netfax_action { NETFAX_NONE = 0, NETFAX_SEND = 1, NETFAX_RESEND = 2, NETFAX_GETRESULT = 3 };

/// `<x xmlns="jabber:iq:netfaxaction" action="send|resend|getresult">` with
/// the fax's session, files, sender and recipients.
class WXEXPORT IQNetFaxAction : public Packet_Iq {
public:
    IQNetFaxAction();
    explicit IQNetFaxAction(const wxString& text);
    explicit IQNetFaxAction(const Packet_Iq& received);
    IQNetFaxAction(const IQNetFaxAction& other) = default;
    IQNetFaxAction& operator=(const IQNetFaxAction& other) = default;
    ~IQNetFaxAction() override;

    wxString GetSessionId() const { return m_sessionId; }
    void SetSessionId(const wxString& id) { m_sessionId = id; }
    wxString GetFileName() const { return m_fileName; }
    void SetFileName(const wxString& name) { m_fileName = name; }
    wxString GetRealFileName() const { return m_realFileName; }
    void SetRealFileName(const wxString& name) { m_realFileName = name; }
    wxString GetSenderNum() const { return m_senderNum; }
    void SetSenderNum(const wxString& number) { m_senderNum = number; }
    wxString GetSipIp() const { return m_sipIp; }
    void SetSipIp(const wxString& ip) { m_sipIp = ip; }
    netfax_action GetAction() const { return m_action; }
    void SetAction(netfax_action action) { m_action = action; }

    wxRecipientBeanArray GetRecipients() const { return m_recipients; }
    void SetRecipients(const wxRecipientBeanArray& recipients) { m_recipients = recipients; }
    void AddRecipient(const wxString& nick, const wxString& number, int code);

    /// No action; session id, file names and sender num emptied (the sip ip
    /// and the recipients stay).
    void Init();

    wxString GetChildElementXML() const override;

private:
    netfax_action m_action = NETFAX_NONE;
    wxString m_sessionId;
    wxString m_fileName;
    wxString m_realFileName;
    wxString m_senderNum;
    wxString m_sipIp;
    wxRecipientBeanArray m_recipients;
};
