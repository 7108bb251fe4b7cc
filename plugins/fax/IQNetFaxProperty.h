#pragma once
// The fax service's SIP properties: request and reply.
#include "FaxBeans.h"
#include "Packet_Iq.h"

extern const char* const kNetFaxPropertyNamespace;

/// `<x xmlns="jabber:iq:getnetfaxproperty" action="getsip"/>` (the action
/// only when it is 1); a reply fills the property list.
class WXEXPORT IQNetFaxProperty : public Packet_Iq {
public:
    IQNetFaxProperty() = default;
    explicit IQNetFaxProperty(const wxString& text) : Packet_Iq(text) {}
    explicit IQNetFaxProperty(const Packet_Iq& received) : Packet_Iq(received) {}
    ~IQNetFaxProperty() override;

    int GetAction() const { return m_action; }
    void SetAction(int action) { m_action = action; }
    const wxPropertyBeanArray& GetProperties() const { return m_properties; }
    void AddProperty(const wxString& sip, const wxString& label);

    wxString GetChildElementXML() const override;

private:
    int m_action = 0;  // 1: getsip
    wxPropertyBeanArray m_properties;
};
