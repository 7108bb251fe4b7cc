/*
 * Writes the request for SIP addresses and collects those a reply brings.
 */
#include "IQNetFaxProperty.h"

const char* const kNetFaxPropertyNamespace = "jabber:iq:getnetfaxproperty";

IQNetFaxProperty::~IQNetFaxProperty() = default;

void IQNetFaxProperty::AddProperty(const wxString& sip, const wxString& label) {
    PropertyBean bean;
    bean.sip = sip;
    bean.label = label;
    m_properties.Add(bean);
}

// Collected properties are not written; with action 0 the element has only its namespace.
wxString IQNetFaxProperty::GetChildElementXML() const {
    wxString xml = wxString("<x xmlns=\"") + kNetFaxPropertyNamespace + "\"";
    if (m_action == 1) xml += " action=\"getsip\"";
    return xml + "/>";
}
