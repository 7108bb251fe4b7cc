#pragma once
// The rich-text library's XML file handler, with hooks for its own objects.
#include <functional>

#include <wx/richtext/richtextxml.h>

#include "RichTextWhitelist.h"

class wxKespRichTextAnimation;
class wxKespRichTextCtrl;

/// wx's XML handler that lets a subclass decide how "animation" and "text"
/// elements are read and how animations are written.
class wxKespRichTextXMLHandler : public wxRichTextXMLHandler {
public:
    wxKespRichTextXMLHandler(const wxString& name = "XML", const wxString& ext = "xml", int type = wxRICHTEXT_TYPE_XML)
        : wxRichTextXMLHandler(name, ext, type) {}

    /// Writes one object in the stream form; the base writes an animation's
    /// face key and type.
    virtual bool ExportXML(wxOutputStream& stream, wxRichTextObject& obj, int level);
    /// Writes one object in the document form (same content as above).
    virtual bool ExportXML(wxXmlNode* parent, wxRichTextObject& obj);
    /// Reads an "animation" or "text" element into `obj`, already made for
    /// it. The base reads text as wx does and an animation's face and type.
    virtual bool ImportObjects(wxRichTextBuffer* buffer, wxRichTextObject* obj, wxXmlNode* node);

    wxRichTextObject* CreateObjectForXMLName(wxRichTextObject* parent, const wxString& name) const override;

    /// The whole text of an element: all its text and CDATA pieces, each
    /// without the quotes wx puts around text with outer blanks.
    static wxString ElementText(wxXmlNode* node);

    /// How built-in faces map between keys and picture files. An animation
    /// travels by its face key and is read back only as a face of the face
    /// folder: pasted text never names a file of its writer's choosing.
    using FaceLookup = std::function<wxString(const wxString&)>;
    void SetFaceFolder(FaceLookup pathOfKey, FaceLookup keyOfPath);

protected:
    /// Imports what the whitelist keeps of a rich-text document
    /// (RichTextWhitelist.h) into `buffer`, after what it holds; false when
    /// `root` is no "richtext" element.
    bool ImportWhitelisted(wxRichTextBuffer& buffer, const wxXmlNode& root, glyphpad::TextBudget* budget = nullptr);
    /// Loads pasted rich text through the whitelist as well.
    bool DoLoadFile(wxRichTextBuffer* buffer, wxInputStream& stream) override;

    /// The control new animations belong to; none by default.
    virtual wxKespRichTextCtrl* GetAnimationOwner() const { return nullptr; }

private:
    /// The face's picture file, or the face key of a picture; empty when
    /// unknown (and always without a face folder).
    wxString FacePath(const wxString& key) const { return m_pathOfKey ? m_pathOfKey(key) : wxString(); }
    wxString FaceKey(const wxString& path) const { return m_keyOfPath ? m_keyOfPath(path) : wxString(); }

    FaceLookup m_pathOfKey;
    FaceLookup m_keyOfPath;
};
