/*
 * Reads rich-text XML into a buffer and writes animations back as a face key and a type. Loading
 * runs from DoLoadFile through ImportWhitelisted to wx's ImportXML, which makes each object with
 * CreateObjectForXMLName; text objects then come back to ImportObjects for their content. The two
 * face lookups must be set before reading or writing, or keys and paths come out empty.
 */
#include "wxKespRichTextXMLHandler.h"

#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "MessageXmlReader.h"
#include "PicturePlaceholders.h"
#include "RichTextWhitelist.h"
#include "wxKespRichTextAnimation.h"
#include "wxKespRichTextText.h"

void wxKespRichTextXMLHandler::SetFaceFolder(FaceLookup pathOfKey, FaceLookup keyOfPath) {
    m_pathOfKey = std::move(pathOfKey);
    m_keyOfPath = std::move(keyOfPath);
}

bool wxKespRichTextXMLHandler::ImportWhitelisted(wxRichTextBuffer& buffer, const wxXmlNode& root,
                                                 glyphpad::TextBudget* budget) {
    // Objects are made from the filtered copy, not from `root`, so dropped elements never reach
    // CreateObjectForXMLName. The copy is freed on return.
    const std::unique_ptr<wxXmlNode> kept = glyphpad::WhitelistedRichText(root, budget);
    if (!kept) return false;
    for (wxXmlNode* child = kept->GetChildren(); child; child = child->GetNext()) ImportXML(&buffer, &buffer, child);
    return true;
}

bool wxKespRichTextXMLHandler::DoLoadFile(wxRichTextBuffer* buffer, wxInputStream& stream) {
    if (!stream.IsOk()) return false;
    GetHelper().SetFlags(GetFlags());
    // The buffer is emptied before the XML is parsed: a document that fails to load leaves it
    // empty, while a bad stream leaves it as it was.
    buffer->ResetAndClearCommands();
    buffer->Clear();
    wxLogNull quiet;
    wxString xml;
    wxStringOutputStream text(&xml, wxConvUTF8);
    stream.Read(text);
    const std::unique_ptr<wxXmlNode> root = glyphpad::ReadMessageXml(xml);
    const bool loaded = root && ImportWhitelisted(*buffer, *root);
    // Pasted or dropped rich text gets the pictures' check a message gets.
    if (loaded) glyphpad::ReplaceImages(*buffer);
    buffer->UpdateRanges();
    return loaded;
}

wxRichTextObject* wxKespRichTextXMLHandler::CreateObjectForXMLName(wxRichTextObject* parent,
                                                                   const wxString& name) const {
    // Names are matched with case. The owner may be null here, whereas an "image" without an owner
    // falls through to wx's own image object.
    if (name == "animation") return new wxKespRichTextAnimation(parent, GetAnimationOwner());
    // A control's own images take the path of its pictures: wx would decode
    // a peer's bytes whole, on the GUI thread, at every layout.
    if (name == "image" && GetAnimationOwner()) {
        auto* picture = new wxKespRichTextAnimation(parent, GetAnimationOwner());
        picture->SetImage(true);
        return picture;
    }
    if (name == "text") return new wxKespRichTextText(parent);
    return wxRichTextXMLHandler::CreateObjectForXMLName(parent, name);
}

wxString wxKespRichTextXMLHandler::ElementText(wxXmlNode* node) {
    wxString text;
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_TEXT_NODE && child->GetType() != wxXML_CDATA_SECTION_NODE) continue;
        wxString piece = child->GetContent();
        // Quotes are taken off each piece before joining: the five characters `" a "` become the
        // three of ` a `. The length check keeps a lone quote, which is both first and last
        // character, from making length() - 2 wrap round.
        if (piece.length() >= 2 && piece[0] == '"' && piece.Last() == '"') piece = piece.Mid(1, piece.length() - 2);
        text += piece;
    }
    return text;
}

bool wxKespRichTextXMLHandler::ExportXML(wxOutputStream& stream, wxRichTextObject& obj, int level) {
    auto* animation = dynamic_cast<wxKespRichTextAnimation*>(&obj);
    // False means nothing was written for this object.
    if (!animation) return false;
    wxRichTextXMLHelper::OutputIndentation(stream, level);
    wxString out = "<animation><animationKey>";
    stream.Write(out.utf8_str().data(), out.utf8_str().length());
    // The key is written in place of the local path, with XML entities escaped; a picture that is
    // no known face gives an empty key.
    GetHelper().OutputStringEnt(stream, FaceKey(animation->GetAnimationFile()));
    out = wxString::Format("</animationKey><animationType>%d</animationType></animation>", animation->GetType());
    stream.Write(out.utf8_str().data(), out.utf8_str().length());
    return true;
}

bool wxKespRichTextXMLHandler::ExportXML(wxXmlNode* parent, wxRichTextObject& obj) {
    auto* animation = dynamic_cast<wxKespRichTextAnimation*>(&obj);
    if (!animation) return false;
    // Each node belongs to the parent it is given, so nothing is deleted here. wx inserts a new
    // node as first child, which puts animationType before animationKey; ImportObjects accepts
    // either order.
    auto* element = new wxXmlNode(parent, wxXML_ELEMENT_NODE, "animation");
    auto* key = new wxXmlNode(element, wxXML_ELEMENT_NODE, "animationKey");
    new wxXmlNode(key, wxXML_TEXT_NODE, wxEmptyString, FaceKey(animation->GetAnimationFile()));
    auto* type = new wxXmlNode(element, wxXML_ELEMENT_NODE, "animationType");
    new wxXmlNode(type, wxXML_TEXT_NODE, wxEmptyString, wxString::Format("%d", animation->GetType()));
    return true;
}

bool wxKespRichTextXMLHandler::ImportObjects(wxRichTextBuffer*, wxRichTextObject* obj, wxXmlNode* node) {
    if (auto* text = dynamic_cast<wxKespRichTextText*>(obj)) {
        text->SetText(ElementText(node));
        // The last argument asks for character style, not paragraph style.
        GetHelper().ImportStyle(text->GetAttributes(), node, false);
        return true;
    }
    auto* animation = dynamic_cast<wxKespRichTextAnimation*>(obj);
    if (!animation) return false;
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        // Child names are compared without case, and a repeated element overrides the earlier one.
        // An unknown key sets an empty path.
        if (child->GetName().IsSameAs("animationKey", false)) animation->SetAnimationFile(FacePath(child->GetNodeContent()));
        long type = 0;
        // Text that is no whole number leaves the type unchanged.
        if (child->GetName().IsSameAs("animationType", false) && child->GetNodeContent().ToLong(&type))
            animation->SetType(static_cast<int>(type));
    }
    // Loading waits until the loop has ended, so that it sees both file and type whatever their
    // order.
    animation->ReloadFromPath();
    return true;
}
