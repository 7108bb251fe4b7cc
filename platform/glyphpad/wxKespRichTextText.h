#pragma once
// A plain-text object whose XML reading its handler decides.
#include <wx/richtext/richtextbuffer.h>

/// Plain text read from a "text" element by the control's own XML handler
/// (wxKespRichTextXMLHandler::ImportObjects); otherwise wx's plain text.
class wxKespRichTextText : public wxRichTextPlainText {
public:
    explicit wxKespRichTextText(wxRichTextObject* parent = nullptr) : wxRichTextPlainText(wxEmptyString, parent) {}
    wxKespRichTextText(const wxKespRichTextText& other) : wxRichTextPlainText(other) {}

    wxRichTextObject* Clone() const override { return new wxKespRichTextText(*this); }
    bool ImportFromXML(wxRichTextBuffer* buffer, wxXmlNode* node, wxRichTextXMLHandler* handler,
                       bool* recurse) override;

    wxDECLARE_DYNAMIC_CLASS(wxKespRichTextText);
};
