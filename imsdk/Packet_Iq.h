#pragma once
// The IQ stanza, from which every request of the plug-ins is derived.
#include "Packet.h"

/// An IQ stanza. A request subclass overrides only GetChildElementXML.
class Packet_Iq : public Packet {
public:
    /// A new request with a fresh stanza id (IM core).
    Packet_Iq();
    /// Parses stanza text; the current node is the iq element (IM core).
    explicit Packet_Iq(const wxString& text);
    /// Parses stanza text given as UTF-8 (IM core: the session's own form).
    Packet_Iq(const char* utf8, size_t size);
    /// Takes a received stanza already parsed; the document is shared, not copied (IM core).
    explicit Packet_Iq(const wxXml2Document& doc);
    Packet_Iq(const Packet_Iq& other);  // IM core
    Packet_Iq& operator=(const Packet_Iq& other) = default;
    ~Packet_Iq() override;  // IM core

    /// The payload element as text, placed inside the iq element; empty by default.
    virtual wxString GetChildElementXML() const { return wxString(); }

    /// The whole stanza: the iq element with its root attributes around the payload (IM core).
    wxString ToXml() const;

    /// Namespace of the payload element of a received IQ (IM core).
    wxString GetPayloadNamespace() const { return m_payloadXmlns; }
    /// The error element's type and condition of a received error reply (IM core).
    wxString GetErrorType() const { return m_errorType; }
    wxString GetErrorCondition() const { return m_errorCondition; }
    wxString GetErrorText() const { return m_errorText; }

    /// Reads the payload namespace and error details from the current node (IM core).
    void LoadReceived();

private:
    void Parse(const char* utf8, size_t size);
    void TakeReceived(const wxXml2Document& doc);

    wxString m_payloadXmlns;
    wxString m_errorType;
    wxString m_errorCondition;
    wxString m_errorText;

    wxDECLARE_DYNAMIC_CLASS(Packet_Iq);
};
