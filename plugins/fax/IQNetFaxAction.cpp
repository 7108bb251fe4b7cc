/*
 * Builds the payload of a fax request from the packet's fields, with the action deciding which of
 * them are written. Replies use the same class, but their fields are filled from outside through
 * the setters and AddRecipient.
 */
#include "IQNetFaxAction.h"

#include "ChatHelpers.h"
#include "DaxJabberJob.h"
#include "PluginPayload.h"

const char* const kNetFaxActionNamespace = "jabber:iq:netfaxaction";

IQNetFaxAction::IQNetFaxAction() { Init(); }
IQNetFaxAction::IQNetFaxAction(const wxString& text) : Packet_Iq(text) { Init(); }
IQNetFaxAction::IQNetFaxAction(const Packet_Iq& received) : Packet_Iq(received) { Init(); }
IQNetFaxAction::~IQNetFaxAction() = default;

void IQNetFaxAction::AddRecipient(const wxString& nick, const wxString& number, int code) {
    m_recipients.Add(RecipientBean(nick, number, code));
}

// A packet built from a received one also starts with no action and empty fields; nothing is read
// from its XML here.
void IQNetFaxAction::Init() {
    m_action = NETFAX_NONE;
    m_sessionId.clear();
    m_fileName.clear();
    m_realFileName.clear();
    m_senderNum.clear();
}

wxString IQNetFaxAction::GetChildElementXML() const {
    wxString word;
    switch (m_action) {
        case NETFAX_SEND: word = "send"; break;
        case NETFAX_RESEND: word = "resend"; break;
        case NETFAX_GETRESULT: word = "getresult"; break;
        // Without an action the word stays empty and no child is written below.
        default: break;
    }
    plugincommon::PayloadWriter x(kNetFaxActionNamespace, word);
    // Only a send describes the fax; resend and getresult name it by session id alone.
    if (m_action == NETFAX_SEND) {
        x.OptionalChild("sessionId", m_sessionId)
            .OptionalChild("filename", m_fileName)
            .OptionalChild("realfilename", m_realFileName)
            .Child("senderId", ParseName(DaxJabberJob::GetInstance()->GetMyJid()))
            .OptionalChild("sendernum", m_senderNum)
            .OptionalChild("sipip", m_sipIp)
            .Open("recipients");
        // Result codes are not written, and an empty list still yields the recipients element.
        for (size_t i = 0; i < m_recipients.GetCount(); ++i)
            x.Open("user").Child("nick", m_recipients[i].nick).Child("number", m_recipients[i].number).Close("user");
        x.Close("recipients");
    } else if (m_action == NETFAX_RESEND || m_action == NETFAX_GETRESULT) {
        x.OptionalChild("sessionId", m_sessionId);
    }
    return x.Finish();
}
