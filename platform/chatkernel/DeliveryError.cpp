/*
 * Turns failed outgoing messages into MESSAGE_ERROR events. Both dispatchers fill a bean with the
 * peer's address, the line's id, a reason and a short quote of the text, then send it through the
 * event center. They differ in their sources: one reads the reason out of the returned stanza, the
 * other gets it from the caller and takes the address from the message's own "to". An empty
 * address ends either one before anything is sent, and the outcome is Notice only when SendEvent
 * reports success.
 */
#include "DeliveryError.h"

#include <wx/intl.h>

#include "DaxJabberEventCenter.h"
#include "JabberMessageEvent.h"
#include "TopFrameEventTypes.h"
#include "wxXml2.h"

namespace chatkernel {

namespace {

const char* const kStanzaErrorNs = "urn:ietf:params:xml:ns:xmpp-stanzas";

/// `text` on one line, cut to `chars` (an ellipsis says so).
wxString CutErrorText(wxString text, size_t chars) {
    text.Replace("\r", " ");
    text.Replace("\n", " ");
    text.Trim().Trim(false);
    // The ellipsis takes the last place: 201 characters with a limit of 200 become 199 and the
    // ellipsis. `chars` must be at least 1, as the subtraction is unsigned.
    if (text.length() > chars) text = text.Left(chars - 1) + wxString::FromUTF8("\xe2\x80\xa6");
    return text;
}

wxXml2Node ErrorChild(const wxXml2Node& parent, const char* name) {
    for (wxXml2Node c = parent.GetFirstChildElement(); c; c = c.GetNextElement())
        if (c.HasName(name)) return c;
    return wxXml2Node();
}

}  // namespace

wxString ErrorReason(const wxXml2Node& stanza) {
    const wxXml2Node error = ErrorChild(stanza, "error");
    if (!error) return _("unknown error");
    wxString condition;
    for (wxXml2Node c = error.GetFirstChildElement(); c; c = c.GetNextElement()) {
        // Elements of other namespaces are application details and must not pass for the
        // condition.
        if (c.GetNamespace() != kStanzaErrorNs) continue;
        if (c.GetName() == "text") {
            const wxString text = CutErrorText(c.GetNodeContent(), kMaxErrorReasonChars);
            if (!text.empty()) return text;
        } else if (condition.empty()) {
            // The first condition is kept, but the loop goes on because a non-empty text after it
            // still wins.
            condition = c.GetName();
        }
    }
    condition.Replace("-", " ");
    condition = CutErrorText(condition, kMaxErrorReasonChars);
    return condition.empty() ? _("unknown error") : condition;
}

MessageOutcome DispatchDeliveryError(const wxXml2Node& root, const wxString& from) {
    if (from.empty()) return MessageOutcome::Dropped;
    MessageBean bean;
    bean.SetMessageType(MESSAGE_ERROR);
    bean.SetSender(from);
    bean.SetRootFrom(from);
    bean.SetRootId(root.GetPropVal("id").Left(kMaxErrorReasonChars));
    bean.SetBody(ErrorReason(root));
    if (const wxXml2Node body = ErrorChild(root, "body")) bean.SetTitle(CutErrorText(body.GetNodeContent(), kMaxErrorQuoteChars));
    JabberMessageEvent event(jabEVT_JABBER_MSG, 0);
    event.SetBean(bean);
    return DaxJabberEventCenter::GetInstance()->SendEvent(event, 0) ? MessageOutcome::Notice : MessageOutcome::Dropped;
}

MessageOutcome DispatchUndeliveredLine(const wxXml2Node& root, const wxString& reason) {
    const wxString to = root.GetPropVal("to");
    if (to.empty()) return MessageOutcome::Dropped;
    MessageBean bean;
    bean.SetMessageType(MESSAGE_ERROR);
    bean.SetSender(to);
    bean.SetRootFrom(to);
    bean.SetRootId(root.GetPropVal("id").Left(kMaxErrorReasonChars));
    bean.SetBody(reason);
    if (const wxXml2Node body = ErrorChild(root, "body")) bean.SetTitle(CutErrorText(body.GetNodeContent(), kMaxErrorQuoteChars));
    JabberMessageEvent event(jabEVT_JABBER_MSG, 0);
    event.SetBean(bean);
    return DaxJabberEventCenter::GetInstance()->SendEvent(event, 0) ? MessageOutcome::Notice : MessageOutcome::Dropped;
}

}  // namespace chatkernel
