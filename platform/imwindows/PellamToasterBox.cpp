/*
 * Fills a toaster from a message: the body alone for an empty or "system" sender, otherwise the
 * body under the sender's name, or the raw sender when no name is known.
 */
#include "PellamToasterBox.h"

#include "MessageBean.h"

PellamToasterBox::PellamToasterBox(wxWindow* parent, int kind, const wxString& key)
    : ToasterBox(parent, key), m_kind(kind) {}

void PellamToasterBox::InitShowContent(const MessageBean& message) {
    // "system" stands for the server itself: no sender line.
    const wxString from = message.GetRootFrom();
    if (from.empty() || from == "system")
        SetTipText(message.GetBody());
    else
        ToasterBox::InitShowContent(message.GetSenderName().empty() ? from : message.GetSenderName(), message.GetBody());
}
