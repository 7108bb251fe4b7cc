#pragma once
// The toaster of a whole message: offline messages and the like.
#include "ToasterBox.h"

class MessageBean;

/// A toaster that shows a message's body; `kind` is the message kind it
/// stands for (0: a plain message). Created with new, started with StartTip.
class PellamToasterBox : public ToasterBox {
public:
    PellamToasterBox(wxWindow* parent, int kind, const wxString& key = wxEmptyString);
    /// The body (headed by the sender when it is a user) as the toaster's text.
    void InitShowContent(const MessageBean& message);
    int GetMessageKind() const { return m_kind; }

protected:
    /// Raises "PellamToasterBox::OnLeftMouseClick" (kind, sender, text); a
    /// hook answering non-zero took the click, otherwise the task opens.
    void OnLeftMouseClick() override;

private:
    int m_kind;
    wxString m_sender;
    wxString m_text;
};
