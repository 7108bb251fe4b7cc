#include "WebserviceFaults.h"

#include <cstring>

namespace {

/// The status of a fault code read as a qualified name: its prefix is the
/// table's ("SOAP-ENV"), whatever prefix the reply bound the namespace to.
int StatusOfFaultCode(const char* code) {
    if (!code) return SOAP_FAULT;
    struct Known {
        const char* code;
        int status;
    };
    static const Known known[] = {
        {"SOAP-ENV:Client", SOAP_CLI_FAULT},          {"SOAP-ENV:Sender", SOAP_CLI_FAULT},
        {"SOAP-ENV:Server", SOAP_SVR_FAULT},          {"SOAP-ENV:Receiver", SOAP_SVR_FAULT},
        {"SOAP-ENV:MustUnderstand", SOAP_MUSTUNDERSTAND}, {"SOAP-ENV:VersionMismatch", SOAP_VERSIONMISMATCH},
    };
    for (const Known& k : known)
        if (std::strcmp(code, k.code) == 0) return k.status;
    return SOAP_FAULT;
}

/// A body without any element: no response and no fault to read.
int NoElementInBody(struct soap* soap) {
    *soap_faultcode(soap) = soap->version == 2 ? "SOAP-ENV:Sender" : "SOAP-ENV:Client";
    *soap_faultstring(soap) = "No tag: the SOAP message body holds no element";
    soap->error = SOAP_NO_TAG;
    return soap_closesock(soap);
}

}  // namespace

int talvix_ws_recv_fault(struct soap* soap, int check) {
    if (check && soap->version != 0) {
        const int peeked = soap_peek_element(soap);
        if (peeked == SOAP_NO_TAG) return NoElementInBody(soap);
        if (peeked != SOAP_OK) return soap_closesock(soap);
    }
    const int status = soap_recv_fault(soap, check);
    if (status != SOAP_FAULT) return status;
    // The fault was read: its code is in the context's fault record.
    return soap->error = StatusOfFaultCode(*soap_faultcode(soap));
}
