#pragma once
// File offers of other users (XEP-0095 stream initiation, XEP-0096 file
// transfer profile): the received offer and the user's answer.
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/longlong.h>
#include <wx/string.h>

#include "Dax_Xml2.h"
#include "JabberEvent.h"
#include "Socks5Receive.h"

/// A file another user offers: the payload of jabEVT_JABBER_FILE_COME.
class Dax_xml_StreamInitiation : public Dax_Xml2 {
public:
    Dax_xml_StreamInitiation() = default;
    wxString GetFrom() const { return m_from; }        ///< the offering full JID
    wxString GetIqId() const { return m_iqId; }        ///< the offer's stanza id, answered later
    wxString GetSid() const { return m_sid; }          ///< the stream id
    wxString GetFileName() const { return m_name; }    ///< the name only, no folders
    wxLongLong GetFileSize() const { return m_size; }
    wxString GetDescription() const { return m_description; }
    /// Where the file can be fetched (offers in a chat message); empty for a stream initiation.
    wxString GetUrl() const { return m_url; }

    /// Reads a chat message carrying our offer of an uploaded file; false
    /// when it is none or incomplete (no sid, name, size or address). The
    /// name is kept as sent: it is made safe where a file is made of it.
    bool ReadOfferMessage(const wxString& messageText);
    /// The same for the message element of a parsed stanza.
    bool ReadOfferMessage(const wxXml2Node& message);
    /// Reads a chat message whose link (XEP-0066) points at the upload
    /// service at `uploadOrigin`, as standard clients offer an uploaded
    /// file; false for any other message. The size is unknown (-1), the
    /// stream id follows from the address.
    bool ReadLinkMessage(const wxXml2Node& message, const wxString& uploadOrigin);
    /// Fills an offer by hand (records of offers read earlier).
    void Set(const wxString& from, const wxString& sid, const wxString& name, wxLongLong size, const wxString& url) {
        m_from = from;
        m_sid = sid;
        m_name = name;
        m_size = size;
        m_url = url;
    }

    /// Reads an iq set carrying a file-transfer offer; false when it is none
    /// or incomplete (no sid, no name, no size, a name with folders).
    bool Read(const wxString& iqText);
    /// The same for the iq element of a parsed stanza.
    bool Read(const wxXml2Node& iq);

private:
    wxString m_from, m_iqId, m_sid, m_name, m_description, m_url;
    wxLongLong m_size = 0;
};

/// A file offer came: GetDaxXml() is the Dax_xml_StreamInitiation (valid during delivery).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_FILE_COME, JabberEvent);
namespace chatkernel {
/// The stream hosts a sender offers for the stream of an offer (XEP-0065):
/// the payload of jabEVT_JABBER_BYTESTREAM_COME, answered with AnswerStreamHostUsed or RefuseBytestream.
struct BytestreamRequest {
    wxString from;  ///< the sender's full JID
    wxString iqId;
    wxString sid;
    std::vector<talvix::socks5::StreamHost> hosts;  ///< in the sender's order
    bool taken = false;  ///< set by the transfer that expected the stream (it answers); else refused
};
}  // namespace chatkernel
/// A sender offers stream hosts: GetData() points at a BytestreamRequest (valid during delivery).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_BYTESTREAM_COME, JabberEvent);
/// A file transfer ended: GetData() points at a wxString naming it (valid during delivery).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_FILE_TRANSFER_COMPLETE, JabberEvent);

namespace chatkernel {

/// Takes a stream-initiation request out of the iq stream: an offer from
/// another user becomes jabEVT_JABBER_FILE_COME (its answer waits for the
/// user); a malformed one or one from the server or the own account is
/// refused. False when `iqText` is no stream-initiation request. GUI thread.
bool DispatchFileOffer(const wxString& iqText);
/// The same for IQ text in UTF-8 as the session received it.
bool DispatchFileOfferUtf8(const std::string& iqText);
/// The same for a stanza the session already parsed.
bool DispatchFileOffer(const wxXml2Document& iq);

/// Takes an offer message (urn:talvix:file) out of the message stream: from
/// another user it becomes jabEVT_JABBER_FILE_COME; malformed ones and ones
/// from the server or the own account are dropped (logged). Another user's
/// link (XEP-0066) to a file on the upload service is taken as an offer
/// too. False when the message carries no offer. Reads the stanza the
/// session parsed (the one document every reader of the message reads). GUI thread.
bool DispatchFileOfferMessage(const wxXml2Document& message);

/// The file name a link's address ends in (percent-decoded), "download"
/// when it names none that can be a file name.
wxString LinkFileName(const wxString& url);

/// The chat message offering `name` (`size` bytes, stream `sid`) at `url` to `to`.
wxString MakeFileOfferMessage(const wxString& to, const wxString& sid, const wxString& name, wxLongLong size,
                              const wxString& url);

/// Answers an offer: accept chooses SOCKS5 bytestreams (XEP-0065) for the
/// stream, decline refuses it ("forbidden").
void AnswerFileOffer(const Dax_xml_StreamInitiation& offer, bool accept);

/// Declines an offer with an XMPP error `condition` and a `reason` the
/// sender can show (nothing is sent for a link, which needs no answer).
void DeclineFileOffer(const Dax_xml_StreamInitiation& offer, const char* condition, const wxString& reason);

/// Tells the sender which stream host took the stream: it may send.
void AnswerStreamHostUsed(const BytestreamRequest& request, const wxString& hostJid);
/// Tells the sender no stream host could be used, or the stream is unknown
/// (`reason`, when given, in words the sender can show).
void RefuseBytestream(const wxString& to, const wxString& iqId, const char* condition,
                      const wxString& reason = wxString());

}  // namespace chatkernel
