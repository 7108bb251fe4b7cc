/*
 * Turns a message into a toaster and keeps its sender and text for the click. InitShowContent has
 * to run before a click, or the hook receives an empty sender and text.
 */
#include "PellamToasterBox.h"

#include "DefaultInterceptorContext.h"
#include "InterceptorHelper.h"
#include "MessageBean.h"

PellamToasterBox::PellamToasterBox(wxWindow* parent, int kind, const wxString& key)
    : ToasterBox(parent, key), m_kind(kind) {}

void PellamToasterBox::InitShowContent(const MessageBean& message) {
    // "system" stands for the server itself: no sender line.
    const wxString from = message.GetRootFrom();
    // The raw sender is kept, even "system"; the display name serves the heading alone.
    m_sender = from;
    m_text = message.GetBody();
    if (from.empty() || from == "system")
        SetTipText(message.GetBody());
    else
        ToasterBox::InitShowContent(message.GetSenderName().empty() ? from : message.GetSenderName(), message.GetBody());
}

void PellamToasterBox::OnLeftMouseClick() {
    auto* context = new DefaultInterceptorContext;
    context->SetAction("PellamToasterBox::OnLeftMouseClick");
    context->SetIParam(m_kind);
    context->SetStrParam(m_sender);
    // Passes the text as an array of one string.
    context->SetArrParam(wxArrayString(1, &m_text));
    if (InterceptorHelper::execute("PellamToasterBox::OnLeftMouseClick", context) != 0) return;
    OpenTask();
}
