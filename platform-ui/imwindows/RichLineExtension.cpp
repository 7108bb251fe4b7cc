#include "RichLineExtension.h"

#include <cstring>
#include <memory>

#include <wx/xml/xml.h>

#include "DaxRichText.h"
#include "MessageXmlReader.h"
#include "MessageXmlWriter.h"
#include "RichTextWhitelist.h"
#include "wxXml2.h"

namespace richline {

const char* const kNamespace = "urn:talvix:richtext";

static_assert(kMaxExtensionChars == DaxRichText::kMaxMessageXmlChars, "a line's rich text is read within one bound");

wxString MakeExtension(const wxString& messageXml) {
    return wxString("<richtext xmlns=\"") + kNamespace + "\">" + wxXml2Escape(messageXml) + "</richtext>";
}

namespace {

const wxString& OpenTag() {
    static const wxString open = wxString("<richtext xmlns=\"") + kNamespace + "\">";
    return open;
}

const wxString& CloseTag() {
    static const wxString close = "</richtext>";
    return close;
}

bool IsXmlChar(wxUniChar::value_type c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

/// The character of a reference "&...;" at `it` (past the "&"), as the
/// parser reads it: the named entities of XML and numeric references to
/// characters XML allows; `it` is left on the ";". False for any other.
bool ReadReference(wxString::const_iterator& it, wxString::const_iterator end, wxUniChar::value_type& c) {
    static const struct {
        const char* name;
        wxUniChar::value_type c;
    } kEntities[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
    for (const auto& entity : kEntities) {
        const size_t length = strlen(entity.name);
        if (static_cast<size_t>(end - it) < length) continue;
        size_t same = 0;
        for (wxString::const_iterator at = it; same < length && *at == entity.name[same]; ++at) ++same;
        if (same != length) continue;
        it += length - 1;
        c = entity.c;
        return true;
    }
    if (it == end || *it != '#') return false;
    ++it;
    const bool hex = it != end && *it == 'x';
    if (hex) ++it;
    unsigned long value = 0;
    size_t digits = 0;
    for (; it != end && *it != ';'; ++it, ++digits) {
        const wxUniChar::value_type d = (*it).GetValue();
        unsigned long digit = 0;
        if (d >= '0' && d <= '9') digit = d - '0';
        else if (hex && d >= 'a' && d <= 'f') digit = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F') digit = d - 'A' + 10;
        else return false;
        value = value * (hex ? 16 : 10) + digit;
        if (value > 0x10FFFF) return false;
    }
    if (it == end || digits == 0 || !IsXmlChar(value)) return false;
    c = value;
    return true;
}

/// The message XML of an extension that is our element alone: escaped text
/// with no markup inside, as lines are kept and sent. Read in one pass, as
/// the parser would read it (references resolved, line ends made "\n"), as
/// a long line is read several times on the GUI thread; false for any other form.
bool ReadLoneElement(const wxString& extension, wxString& messageXml) {
    const wxString& open = OpenTag();
    const wxString& close = CloseTag();
    if (extension.length() < open.length() + close.length() || !extension.StartsWith(open) ||
        !extension.EndsWith(close))
        return false;
    wxString out;
    out.reserve(extension.length());
    const wxString::const_iterator end = extension.end() - close.length();
    for (wxString::const_iterator it = extension.begin() + open.length(); it != end; ++it) {
        wxUniChar::value_type c = (*it).GetValue();
        if (c == '<' || !IsXmlChar(c)) return false;
        if (c == '\r') {
            // A line end written "\r\n" or "\r" reads as "\n".
            if (it + 1 != end && *(it + 1) == '\n') ++it;
            c = '\n';
        } else if (c == '&') {
            ++it;
            if (!ReadReference(it, end, c)) return false;
        }
        out += wxUniChar(c);
    }
    messageXml.swap(out);
    return true;
}

}  // namespace

wxString KeptExtension(const wxString& messageXml) {
    if (!DaxRichText::IsAcceptableMessage(messageXml)) return wxString();
    const std::unique_ptr<wxXmlNode> root = glyphpad::ReadMessageXml(messageXml);
    if (!root) return wxString();
    // The texts as they are: the window cuts what it lays out first and shapes that.
    const std::unique_ptr<wxXmlNode> kept = glyphpad::KeptRichText(*root);
    if (!kept) return wxString();
    // Written as MakeExtension writes it, in place: each copy of a long
    // line's text is a large allocation of fresh pages.
    wxString extension;
    extension.reserve(OpenTag().length() + messageXml.length() + messageXml.length() / 4 + CloseTag().length());
    extension.append(OpenTag());
    glyphpad::AppendMessageXml(extension, *kept, glyphpad::XmlTextForm::EscapedAgain);
    if (extension.length() == OpenTag().length()) return wxString();
    extension.append(CloseTag());
    if (extension.length() > kMaxExtensionChars) return wxString();
    return extension;
}

ReadBack ReadBackExtension(const wxString& stored) {
    ReadBack read;
    // Lines stored before kept every element of ours: our element is found
    // by its tags, never by a parser (a peer's element may cost it seconds).
    const size_t start = stored.StartsWith(OpenTag()) ? 0 : stored.find(OpenTag());
    if (start == wxString::npos) return read;
    const size_t close = stored.find(CloseTag(), start + OpenTag().length());
    if (close == wxString::npos) return read;
    const size_t length = close + CloseTag().length() - start;
    if (length > kMaxExtensionChars) {
        read.leftOutChars = length;
        return read;
    }
    wxString element = start == 0 && length == stored.length() ? stored : stored.Mid(start, length);
    wxString messageXml;
    if (ReadLoneElement(element, messageXml)) read.extension.swap(element);
    return read;
}

wxString MessageXmlOf(const wxString& extension) {
    wxString messageXml;
    if (extension.empty() || extension.length() > kMaxExtensionChars) return messageXml;
    ReadLoneElement(extension, messageXml);
    return messageXml;
}

}  // namespace richline
