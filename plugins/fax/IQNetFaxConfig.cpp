/*
 * Writes the configuration request, a fixed payload without action or fields.
 */
#include "IQNetFaxConfig.h"

const char* const kNetFaxConfigNamespace = "jabber:iq:getnetfaxconfig";

IQNetFaxConfig::~IQNetFaxConfig() = default;

wxString IQNetFaxConfig::GetChildElementXML() const {
    return wxString("<x xmlns=\"") + kNetFaxConfigNamespace + "\"/>";
}
