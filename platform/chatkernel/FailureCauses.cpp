/*
 * Maps a failure cause to one translated sentence; two of the sentences name the domain and one
 * carries the session's detail.
 */
#include "FailureCauses.h"

#include <wx/intl.h>

namespace chatkernel {

wxString FailureCauseText(FailureCause cause, const wxString& domain, const wxString& detail) {
    switch (cause) {
        // The only cause with an empty text, so an empty result means there is nothing to tell.
        case FailureCause::None:
            return wxString();
        case FailureCause::Unreachable:
            return _("The server is not reachable at this address and port.");
        case FailureCause::UnknownDomain:
            return wxString::Format(_("The server does not serve the XMPP domain \"%s\"."), domain);
        case FailureCause::CertificateUntrusted:
            return _("The server's certificate is not from a trusted authority (see the CA file in the server settings).");
        case FailureCause::CertificateWrongName:
            return wxString::Format(_("The server's certificate is not trusted for the name \"%s\"."), domain);
        case FailureCause::CertificateInvalid:
            return _("The server's certificate has expired or is not valid.");
        case FailureCause::NoTls:
            return _("The server does not offer an encrypted connection (TLS).");
        case FailureCause::Refused:
            return _("The account or the password was refused.");
        case FailureCause::StreamRefused:
            return wxString::Format(_("The connection was ended: %s."), detail);
        // Leaves the switch for the general sentence below, as a value without a case would. There
        // is no default label, so a compiler that checks enum switches can point out a new cause
        // that has no text here.
        case FailureCause::Other:
            break;
    }
    return _("The connection to the server failed.");
}

}  // namespace chatkernel
