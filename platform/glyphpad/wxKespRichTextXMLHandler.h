#pragma once
// The rich-text library's XML file handler, with hooks for its own objects.
#include <wx/richtext/richtextxml.h>

class wxKespRichTextAnimation;
class wxKespRichTextCtrl;

/// wx's XML handler that lets a subclass decide how "animation" and "text"
/// elements are read and how animations are written.
class wxKespRichTextXMLHandler : public wxRichTextXMLHandler {
public:
    wxKespRichTextXMLHandler(const wxString& name = "XML", const wxString& ext = "xml", int type = wxRICHTEXT_TYPE_XML)
        : wxRichTextXMLHandler(name, ext, type) {}

    /// Writes one object in the stream form; the base writes an animation's
    /// picture path and type.
    virtual bool ExportXML(wxOutputStream& stream, wxRichTextObject& obj, int level);
    /// Writes one object in the document form (same content as above).
    virtual bool ExportXML(wxXmlNode* parent, wxRichTextObject& obj);
    /// Reads an "animation" or "text" element into `obj`, already made for
    /// it. The base reads text as wx does and an animation's path and type.
    virtual bool ImportObjects(wxRichTextBuffer* buffer, wxRichTextObject* obj, wxXmlNode* node);

    wxRichTextObject* CreateObjectForXMLName(wxRichTextObject* parent, const wxString& name) const override;

    /// The whole text of an element: all its text and CDATA pieces, each
    /// without the quotes wx puts around text with outer blanks.
    static wxString ElementText(wxXmlNode* node);

protected:
    /// The control new animations belong to; none by default.
    virtual wxKespRichTextCtrl* GetAnimationOwner() const { return nullptr; }
};
