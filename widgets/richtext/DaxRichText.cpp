/*
 * Turns message XML into content of a rich text control and writes that content back as message
 * XML, the control being its own XML handler. FromXML checks the markup, DoLoadXml imports the
 * permitted parts into a scratch buffer and appends clones of its paragraphs, and ImportObjects
 * fills in text, faces and pictures on the way. Outgoing content runs from ToXML through
 * DoPutStream, with AnimationElements deciding how a picture or face is named. m_textBudget
 * carries what was cut from the import to WriteMoreLink, so it is reset before a message and read
 * after it. Pictures inserted locally are copied into the image folder under their MD5 first, so
 * that they can be referred to by it.
 */
#include "DaxRichText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

#include "BoundedTextView.h"
#include "ChatConfig.h"
#include "wxFlatMenu.h"
#include "ChatHelpers.h"
#include "DaxFaceLoader.h"
#include "DaxJabberJob.h"
#include "MessageXmlReader.h"
#include "FaceInfoHandle.h"
#include "FaceSet.h"
#include "PicWire.h"
#include "PictureGuiBytes.h"
#include "PictureKind.h"
#include "PicturePlaceholders.h"
#include "PresenceManager.h"
#include "RichTextWhitelist.h"
#include "ShownLine.h"
#include "wxKespRichTextAnimation.h"
#include "wxKespRichTextText.h"

namespace {
// The limit is applied twice: by MarkupWithin before parsing, and again by ReadMessageXml while
// the tree is built.
constexpr int kMaxMessageDepth = 64;
constexpr size_t kMaxMessageXmlChars = DaxRichText::kMaxMessageXmlChars;

/// Attributes one element of a message may carry: our writer puts a few
/// dozen style attributes on a paragraph at most, and the parser pays for
/// an element's attributes by their number squared.
constexpr int kMaxMessageAttributes = 256;

/// Whether the markup nests no deeper than `limit` and no element carries
/// more than `attributes` attributes, read as an XML parser reads it:
/// comments, CDATA sections and processing instructions are passed whole,
/// quoted attribute values may hold ">", "/" and "=", and an empty-element
/// tag opens nothing. Declarations (DTDs) and markup that does not close are
/// refused.
bool MarkupWithin(const wxString& xml, int limit, int attributes) {
    // The view below points into this buffer, so the buffer has to live until the scan ends.
    const wxScopedCharBuffer utf8 = xml.utf8_str();  // markup characters are single bytes
    const std::string_view text(utf8.data(), utf8.length());
    size_t at = 0;
    // Moves the scan behind the next `end`, or reports that there is none, which makes the caller
    // refuse the markup.
    auto skipPast = [&](std::string_view end) {
        const size_t found = text.find(end, at);
        if (found == std::string_view::npos) return false;
        at = found + end.size();
        return true;
    };
    int depth = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        // Step over the "<" first: the tests below look at what follows it, and the next search
        // must not find the same one again.
        ++at;
        const std::string_view rest = text.substr(at);
        if (rest.substr(0, 3) == "!--") {
            if (!skipPast("-->")) return false;
            continue;
        }
        if (rest.substr(0, 8) == "![CDATA[") {
            if (!skipPast("]]>")) return false;
            continue;
        }
        if (rest.substr(0, 1) == "?") {
            if (!skipPast("?>")) return false;
            continue;
        }
        // Comments and CDATA were handled above, so a "!" here starts a declaration such as a DTD.
        if (rest.substr(0, 1) == "!") return false;
        const bool closing = rest.substr(0, 1) == "/";
        // `last` ends up as the character just before the closing ">". For <br/> it is "/", so
        // nothing is opened; for <a href="x/"> it is the quote, so the element counts as open.
        char quote = 0, last = 0;
        int carried = 0;
        for (; at < text.size(); ++at) {
            const char c = text[at];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                // Only "=" outside quotes counts, one for an attribute: with a limit of 256 the
                // 257th refuses the message, while "=" inside a value such as "a=b" is free.
                if (++carried > attributes) return false;
            } else if (c == '>') {
                break;
            }
            last = c;
        }
        // The text ended inside a tag or an open quote.
        if (at == text.size()) return false;
        ++at;
        // Depth counts open elements. <a><b/></a> reaches 1 and returns to 0; with a limit of 64
        // the 65th nested element is refused, and so is an end tag with nothing open.
        if (closing) {
            if (--depth < 0) return false;
        } else if (last != '/' && ++depth > limit) {
            return false;
        }
    }
    return true;
}

/// Refuses documents a message never is: DTDs (entity expansion), nesting
/// deeper and elements with more attributes than a message needs. A cheap
/// look before the parser.
bool LooksLikeMessage(const wxString& xml) {
    // The length is tested first, so an oversized text is neither searched nor converted to UTF-8.
    if (xml.length() > kMaxMessageXmlChars) return false;
    if (xml.find("<!DOCTYPE") != wxString::npos || xml.find("<!ENTITY") != wxString::npos) return false;
    return MarkupWithin(xml, kMaxMessageDepth, kMaxMessageAttributes);
}

/// The MD5 of the file at `path`, its bytes counted as read and hashed.
wxString FileMd5(const wxString& path) {
    // Counted from the file's size before hashing; a file that cannot be examined adds nothing to
    // the counters.
    struct stat st {};
    if (stat(path.fn_str(), &st) == 0) {
        glyphpad::NotePictureBytesRead(static_cast<size_t>(st.st_size));
        glyphpad::NotePictureBytesHashed(static_cast<size_t>(st.st_size));
    }
    return GetFileMd5Value(path);
}

/// The MD5 a picture object travels by: its key when that is the MD5 of
/// its picture (one received or cached), else its file's.
wxString TravelMd5(const wxKespRichTextAnimation& animation) {
    // A picture shown from the cache has its MD5 as key, which saves reading and hashing the file
    // on the GUI thread.
    const wxString key = wxString::FromAscii(animation.GetKey().c_str());
    if (picwire::IsPictureId(key)) return key;
    return FileMd5(animation.GetAnimationFile());
}

// The file name extension for a picture kind, empty for an unknown one. InsertPicture turns
// unknown kinds away before it builds a name from this.
wxString PictureExtension(glyphpad::PictureKind kind) {
    switch (kind) {
        case glyphpad::PictureKind::Gif: return "gif";
        case glyphpad::PictureKind::Png: return "png";
        case glyphpad::PictureKind::Jpeg: return "jpg";
        case glyphpad::PictureKind::Bmp: return "bmp";
        case glyphpad::PictureKind::Unknown: break;
    }
    return wxString();
}

/// The data folder of the account signed in without server: the folder of
/// the own bare JID, the same account's folder as online.
wxString OfflineUserFolder() {
    // The bare JID is empty when no offline account is known; the result is then empty too, and
    // Create falls back to the loader's cache folder.
    const wxString bare = DaxJabberJob::GetInstance()->GetMyOfflineJid();
    return bare.empty() ? wxString() : talGetUserFolder(bare);
}

// Called from both constructors by way of Init. The handler list belongs to the process, so a
// second registration would add the same handlers again.
void RegisterHandlersOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    wxInitAllImageHandlers();
    // The handler of copied and pasted rich text: faces by key, as messages.
    auto* handler = new wxKespRichTextXMLHandler;
    // Shared by the two functions below, which keep the face set alive for as long as the handler
    // holds them.
    auto faces = std::make_shared<FaceSet>();
    handler->SetFaceFolder([faces](const wxString& key) { return faces->GetFacePath(key); },
                           [faces](const wxString& path) { return faces->GetFaceKey(path); });
    wxRichTextBuffer::AddHandler(handler);
}
}  // namespace

DaxRichText::DaxRichText() : wxKespRichTextXMLHandler("XML", "xml", wxRICHTEXT_TYPE_XML) {
    Init();
}

// Creates the window at once and gives it the named styles. The default constructor makes no style
// sheet, and CreateStyles does nothing without one.
DaxRichText::DaxRichText(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                         const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : wxKespRichTextXMLHandler("XML", "xml", wxRICHTEXT_TYPE_XML) {
    Init();
    if (Create(parent, id, value, pos, size, style, validator, name)) {
        // The sheet has to exist before CreateStyles fills it, and is handed to the control when
        // complete. The control gets a plain pointer; ownership stays with m_styleSheet.
        m_styleSheet = std::make_unique<wxKespRichTextStyleSheet>();
        CreateStyles();
        SetStyleSheet(m_styleSheet.get());
    }
    // OnUpdateText passes text events on only while this is set.
    m_handUrl = true;
}

DaxRichText::~DaxRichText() {
    // The loader keeps pointers to controls waiting for pictures, so it must forget this one
    // before it goes.
    DaxFaceLoader::GetInstance()->RemovePicReciver(this);
    // m_styleSheet is destroyed before the base class destructor runs, so the control must let go
    // of its pointer here.
    SetStyleSheet(nullptr);
}

void DaxRichText::Init() {
    RegisterHandlersOnce();
    Bind(wxEVT_CHAR, &DaxRichText::OnChar, this);
    Bind(wxEVT_RICHTEXT_RIGHT_CLICK, &DaxRichText::OnRightClick, this);
    // A plain wxEventType carries no event class, so each type is wrapped in a tag again for Bind
    // to accept a wxScrollWinEvent handler.
    for (wxEventType type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                             wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                             wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(wxEventTypeTag<wxScrollWinEvent>(type), &DaxRichText::OnScrollEvent, this);
    Bind(wxEVT_TEXT, &DaxRichText::OnUpdateText, this);
    Bind(wxEVT_LEFT_DOWN, &DaxRichText::OnMouseEvent, this);
}

// Creates the window and settles the folder its pictures are stored in. With a next presence of 2
// that is "ImageCache" under the offline account's folder, otherwise, or when that account is
// unknown, the loader's cache folder.
bool DaxRichText::Create(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                         const wxSize& size, long style, const wxValidator& validator, const wxString& name) {
    if (!wxKespRichTextCtrl::Create(parent, id, value, pos, size, style, validator, name)) return false;
    wxString folder;
    if (PresenceManager::GetInstance()->GetNextPresence() == 2) {
        const wxString offline = OfflineUserFolder();
        if (!offline.empty()) folder = wxFileName(offline, "ImageCache").GetFullPath();
    }
    // This may still be empty before sign-in. StoreInlinePicture, InsertPicture and
    // TransImageToWrite therefore test the folder again before they write to it.
    if (folder.empty()) folder = DaxFaceLoader::GetInstance()->GetCacheFolder();
    // Creates missing parents as well; the pictures are private to the user, hence 0700.
    if (!folder.empty()) wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    AddFileImageBuff(folder);
    return true;
}

// ---- message XML ----------------------------------------------------------------

bool DaxRichText::IsAcceptableMessage(const wxString& xml) {
    return LooksLikeMessage(xml);
}

// Lists the MD5s of the pictures a message names by reference, lower-case and without duplicates.
// A text that names none, or that is refused or cannot be parsed, gives an empty list.
wxArrayString DaxRichText::ListFaceMd5s(const wxString& xml) {
    wxArrayString md5s;
    // A picture asked for by reference names its MD5: a message naming none
    // (pictures carried inline) is not parsed once more on the GUI thread.
    if (xml.find("facemd5") == wxString::npos || !LooksLikeMessage(xml)) return md5s;
    const std::unique_ptr<wxXmlNode> root = glyphpad::ReadMessageXml(xml, kMaxMessageDepth);
    if (!root) return md5s;
    // Only pictures the message shows are asked for.
    glyphpad::TextBudget budget;
    const std::unique_ptr<wxXmlNode> shown = glyphpad::WhitelistedRichText(*root, &budget);
    if (!shown) return md5s;
    // Walked with an explicit stack instead of recursion. The child pushed last is taken first, so
    // the list does not follow the order of the pictures in the message.
    std::vector<wxXmlNode*> pending{shown.get()};
    while (!pending.empty()) {
        wxXmlNode* node = pending.back();
        pending.pop_back();
        for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
            if (child->GetType() == wxXML_ELEMENT_NODE) pending.push_back(child);
        if (node->GetName() != "animation") continue;
        wxString md5;
        // Inline bytes or a face key win over the MD5, just as in ResolveAnimation; such an
        // element needs no fetch even when it carries a facemd5.
        bool byReference = true;
        for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
            if (child->GetName().IsSameAs("data", false)) byReference = false;
            if (!child->GetName().IsSameAs("animationface", false)) continue;
            for (wxXmlNode* face = child->GetChildren(); face; face = face->GetNext()) {
                if (face->GetName() == "facekey") byReference = false;
                if (face->GetName() == "facemd5") md5 = face->GetNodeContent();
            }
        }
        // Compared in lower case, so the same MD5 written once in capitals and once in small
        // letters is listed once.
        if (byReference && picwire::IsPictureId(md5) && md5s.Index(md5.Lower()) == wxNOT_FOUND) md5s.Add(md5.Lower());
    }
    return md5s;
}

// Reads the message's text without a control: paragraphs separated by line ends, pictures and
// faces left out. On failure it returns false and leaves `text` as it was.
bool DaxRichText::TextOfMessage(const wxString& xml, wxString* text) {
    if (!LooksLikeMessage(xml)) return false;
    const std::unique_ptr<wxXmlNode> root = glyphpad::ReadMessageXml(xml, kMaxMessageDepth);
    // Whole and as it is: its window lays out one row at a time and shapes each.
    const std::unique_ptr<wxXmlNode> kept = root ? glyphpad::KeptRichText(*root) : nullptr;
    if (!kept) return false;
    text->clear();
    bool first = true;
    for (const wxXmlNode* layout = kept->GetChildren(); layout; layout = layout->GetNext())
        for (const wxXmlNode* paragraph = layout->GetChildren(); paragraph; paragraph = paragraph->GetNext()) {
            // The line end goes before every paragraph but the first: "a" and "b" give "a\nb",
            // with none at the end.
            if (!first) *text += '\n';
            first = false;
            for (const wxXmlNode* run = paragraph->GetChildren(); run; run = run->GetNext()) {
                if (run->GetName() == "symbol") {
                    // A symbol element holds a character code in decimal: 65 adds "A". Content
                    // that is not a number adds nothing.
                    long c = 0;
                    // The control's line break reads as a line end.
                    if (run->GetNodeContent().ToLong(&c)) *text += c == 0x1D ? wxUniChar('\n') : wxUniChar(c);
                    continue;
                }
                if (run->GetName() != "text") continue;
                // Piece by piece as the control reads them: without the quotes around text with outer blanks.
                for (const wxXmlNode* piece = run->GetChildren(); piece; piece = piece->GetNext()) {
                    // The quotes protect outer blanks: the six characters of " hi " with its
                    // quotes become the four between them. A lone quote is shorter than two
                    // characters and stays as text.
                    const wxString& content = piece->GetContent();
                    if (content.length() >= 2 && content[0] == '"' && content.Last() == '"')
                        text->append(content, 1, content.length() - 2);
                    else
                        *text += content;
                }
            }
        }
    return true;
}

wxString DaxRichText::ToXML() {
    wxString text;
    // The writer produces UTF-8 bytes, so the stream must decode with the same conversion for
    // non-ASCII text to survive.
    wxStringOutputStream out(&text, wxConvUTF8);
    DoPutStream(&GetBuffer(), out);
    return text;
}

bool DaxRichText::DoPutStream(wxRichTextBuffer* buffer, wxOutputStream& out) {
    SetFlags(0);  // no style sheet: a message carries its text's own styles
    return wxKespRichTextXMLHandler::DoSaveFile(buffer, out);
}

bool DaxRichText::DoGetStream(wxInputStream& in, wxOutputStream& out, bool) {
    if (!in.IsOk()) return false;
    wxString xml;
    wxStringOutputStream text(&xml, wxConvUTF8);
    in.Read(text);
    return DoLoadXml(xml, &out);
}

// Parses the message, imports it into a scratch buffer and appends the result to the control. The
// control's buffer is left alone unless the import succeeds. When `out` is given, the parsed
// document is written to it.
bool DaxRichText::DoLoadXml(const wxString& xml, wxOutputStream* out) {
    wxLogNull quiet;
    std::unique_ptr<wxXmlNode> root = glyphpad::ReadMessageXml(xml, kMaxMessageDepth);
    if (!root) return false;
    wxXmlDocument doc;
    // The document takes ownership of the root, hence the release.
    doc.SetRoot(root.release());
    // Collects the import apart from the control's own buffer, so a message that fails halfway
    // leaves no partial paragraphs in the window.
    wxRichTextBuffer fragment;
    fragment.SetRichTextCtrl(this);
    const MessagePictures pictures(*this);  // the message's pictures share its budget
    // Paths looked up for one message are not reused for the next, since the cache may have gained
    // or dropped files in between. It is cleared again after the import.
    m_cachedOfLine.clear();
    // Only the shapes our own writer makes reach wx: a table or a layout box
    // inside a paragraph, say, crashes its layout.
    m_textBudget = glyphpad::TextBudget();
    const bool loaded = doc.GetRoot() && ImportWhitelisted(fragment, *doc.GetRoot(), &m_textBudget);
    if (loaded) {
        glyphpad::ReplaceImages(fragment);
        // An empty control still holds one blank paragraph; clearing it keeps that from standing
        // above the first message. The child count is taken afterwards.
        if (IsEmpty()) GetBuffer().Clear();
        // Index of the first paragraph appended below: with 3 paragraphs present and 2 added,
        // child 3 is where the layout starts. With 0 present, or nothing added, the whole buffer
        // is laid out.
        const size_t before = GetBuffer().GetChildCount();
        // The scratch buffer owns its paragraphs and deletes them when it goes, so the control
        // receives clones.
        for (wxRichTextObjectList::compatibility_iterator p = fragment.GetChildren().GetFirst(); p; p = p->GetNext())
            GetBuffer().AppendChild(p->GetData()->Clone());
        // The appended paragraphs need their positions in this buffer before GetRange below can be
        // used to mark them.
        GetBuffer().UpdateRanges();
        // Only the paragraphs appended are laid out: a line costs the same
        // however many lines (and pictures) the window holds above it.
        if (before == 0 || before >= GetBuffer().GetChildCount())
            GetBuffer().Invalidate(wxRICHTEXT_ALL);
        else
            GetBuffer().Invalidate(wxRichTextRange(GetBuffer().GetChild(before)->GetRange().GetStart(),
                                                   GetBuffer().GetOwnRange().GetEnd()));
    }
    m_cachedOfLine.clear();
    if (out) doc.Save(*out, 1);  // only for a caller that reads the document back
    return loaded;
}

// Writes plain text under the same kind of limits as an imported message, starting on a new line,
// with a link after it when something was left out.
void DaxRichText::WriteBoundedPlain(const wxString& text) {
    m_textBudget = glyphpad::TextBudget();
    const glyphpad::ShownText shown = glyphpad::BoundShownText(text, m_textBudget.limits);
    // One unbroken run is measured whole at every layout, at a cost that grows
    // faster than its length: it is broken as a notice window breaks it.
    WritePlain("\n" + glyphpad::BreakLongRuns(shown.text, BoundedTextView::kRunChars));
    // The import fills these counts itself; for plain text they are copied in by hand, before
    // IsCut and the link's text look at them.
    m_textBudget.hiddenLines = shown.hiddenLines;
    m_textBudget.hiddenChars = shown.hiddenChars;
    if (m_textBudget.IsCut()) WriteMoreLink();
}

// Adds a line that is not message XML, so no parsing is tried.
void DaxRichText::AppendPlain(const wxString& text) {
    wxLogNull quiet;
    WriteBoundedPlain(text);
    LayoutContent();
}

void DaxRichText::WriteMoreLink() {
    // The line's whole text is its window's to open: the link only names it.
    WritePlain("\n");
    // WritePlain above has moved the caret to the end and reset the default style, so the link's
    // attributes apply to the link's text alone.
    wxRichTextAttr attr;
    attr.SetFont(GetFont());
    attr.SetTextColour(wxColour(0, 0, 238));
    attr.SetFontUnderlined(true);
    // The URL is a fixed marker and says nothing about which line was cut; that is for the window
    // handling the click to know.
    attr.SetURL(glyphpad::WholeTextUrl());
    BeginStyle(attr);
    WriteText(m_textBudget.More());
    EndStyle();
}

void DaxRichText::WritePlain(const wxString& text) {
    MoveEnd();
    // New text takes the style at the caret, a link's after the link written last or clicked.
    SetDefaultStyle(wxRichTextAttr());
    wxRichTextAttr attr;
    attr.SetFont(GetFont());
    attr.SetTextColour(*wxBLACK);
    BeginStyle(attr);
    WriteText(text);
    EndStyle();
}

// Shows a message and returns whether it was read as XML. With `plainFallback` a refused or
// unreadable one is shown as raw text, but the result is still false. `output` receives the
// document read, the raw text after a fallback, or nothing.
bool DaxRichText::FromXML(const wxString& xml, bool plainFallback, wxString* output) {
    wxLogNull quiet;
    bool loaded = false;
    wxString collected;
    // A message refused before DoLoadXml would otherwise meet the previous message's budget below
    // and could get a link that is not its own.
    m_textBudget = glyphpad::TextBudget();
    if (LooksLikeMessage(xml)) {
        if (output) {
            wxStringOutputStream out(&collected, wxConvUTF8);
            loaded = DoLoadXml(xml, &out);
        } else {
            loaded = DoLoadXml(xml, nullptr);
        }
    }
    // DoLoadXml may have written the document even though its import failed; that text is dropped
    // here.
    if (output) *output = loaded ? collected : wxString();
    // WriteBoundedPlain adds its own link when it cuts, so the link is written separately only for
    // a message read as XML.
    if (!loaded && plainFallback) {
        WriteBoundedPlain(xml);
        if (output && output->empty()) *output = xml;
    } else if (m_textBudget.IsCut()) {
        WriteMoreLink();
    }
    // A plain blank ends the line, so that it does not close in the style of a link or of the
    // message's last text.
    WritePlain(" ");
    LayoutContent();
    // Queued rather than handled at once: the resize handling runs after the current event, when
    // the new content is in place.
    wxSizeEvent size(GetClientSize(), GetId());
    GetEventHandler()->AddPendingEvent(size);
    return loaded;
}

// The child elements describing a picture or face, as name and value pairs shared by both
// ExportXML forms. A face gives animationKey, animationface and animationType; a picture gives the
// same without the key; an inline picture gives data and animationType.
std::vector<std::pair<wxString, wxString>> DaxRichText::AnimationElements(wxKespRichTextAnimation& animation) {
    std::vector<std::pair<wxString, wxString>> elements;
    // The flag covers one object: it is cleared as it is used, and the next object travels by
    // reference again.
    if (m_inlineNext) {
        m_inlineNext = false;
        elements.emplace_back("data", animation.WriteHex());
    } else {
        const wxString path = animation.GetAnimationFile();
        // Faces travel by their key, relative to the face folder; pictures by MD5.
        const wxString key = m_faceHandler ? m_faceHandler->GetFaceKey(path) : wxString();
        // The key goes out twice, here and as facekey. ResolveAnimation looks at facekey first and
        // at animationKey last.
        if (!key.empty()) elements.emplace_back("animationKey", key);
        wxString face;
        if (!key.empty()) face << "<facekey>" << key << "</facekey>";
        face << "<facemd5>" << TravelMd5(animation) << "</facemd5>";
        elements.emplace_back("animationface", face);
    }
    elements.emplace_back("animationType", wxString::Format("%d", animation.GetType()));
    return elements;
}

// Writes a picture or face to the stream as an animation element. Other objects return false with
// nothing written, leaving them to the caller.
bool DaxRichText::ExportXML(wxOutputStream& stream, wxRichTextObject& obj, int level) {
    auto* animation = dynamic_cast<wxKespRichTextAnimation*>(&obj);
    if (!animation) return false;
    // The length comes from the converted buffer, since a character outside ASCII takes more than
    // one byte.
    auto write = [&stream](const wxString& text) {
        const wxScopedCharBuffer utf8 = text.utf8_str();
        stream.Write(utf8.data(), utf8.length());
    };
    wxRichTextXMLHelper::OutputIndentation(stream, level);
    write("<animation>");
    for (const auto& element : AnimationElements(*animation)) {
        write("<" + element.first + ">");
        if (element.first == "animationface")
            write(element.second);  // made of our own elements and hexadecimal digits
        else
            GetHelper().OutputStringEnt(stream, element.second);
        write("</" + element.first + ">");
    }
    wxRichTextXMLHelper::OutputIndentation(stream, level);
    write("</animation>");
    return true;
}

// The same element built as nodes of a tree instead of text.
bool DaxRichText::ExportXML(wxXmlNode* parent, wxRichTextObject& obj) {
    auto* animation = dynamic_cast<wxKespRichTextAnimation*>(&obj);
    if (!animation) return false;
    // Passing the parent links the new node into it, and the parent frees it with its other
    // children.
    auto* element = new wxXmlNode(parent, wxXML_ELEMENT_NODE, "animation");
    auto add = [](wxXmlNode* to, const wxString& name, const wxString& text) {
        auto* child = new wxXmlNode(wxXML_ELEMENT_NODE, name);
        child->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxEmptyString, text));
        to->AddChild(child);
    };
    for (const auto& item : AnimationElements(*animation)) {
        if (item.first != "animationface") {
            add(element, item.first, item.second);
            continue;
        }
        // The pair's value is ready-made markup, which a text node would escape. The facekey and
        // facemd5 children are therefore built again as real nodes.
        auto* face = new wxXmlNode(wxXML_ELEMENT_NODE, "animationface");
        element->AddChild(face);
        const wxString key = m_faceHandler ? m_faceHandler->GetFaceKey(animation->GetAnimationFile()) : wxString();
        if (!key.empty()) add(face, "facekey", key);
        add(face, "facemd5", TravelMd5(*animation));
    }
    return true;
}

// Fills an object just created from its XML node. Objects other than text and animations return
// false and are left to the caller.
bool DaxRichText::ImportObjects(wxRichTextBuffer*, wxRichTextObject* obj, wxXmlNode* node) {
    if (auto* text = dynamic_cast<wxKespRichTextText*>(obj)) {
        text->SetText(ElementText(node));
        GetHelper().ImportStyle(text->GetAttributes(), node, false);
        // Set after ImportStyle, which could otherwise put the sender's indent back.
        text->GetAttributes().SetLeftIndent(0, 0);
        return true;
    }
    auto* animation = dynamic_cast<wxKespRichTextAnimation*>(obj);
    if (!animation) return false;
    ResolveAnimation(*animation, node);
    return true;
}

// Checks and stores a picture carried as hexadecimal text and returns the path of its copy.
// `bytes` holds the picture exactly when the path is not empty, which ResolveAnimation relies on
// to choose between showing it and the failure picture.
wxString DaxRichText::StoreInlinePicture(const wxString& hex, long type, std::string* bytes) {
    const wxString folder = GetFileImageMainBuff();
    // The cheap tests come first, then decoding, then a look at the bytes themselves: a known type
    // number does not help data that is no known picture.
    if (!glyphpad::IsKnownPictureType(type) || folder.empty() || !wxKespRichTextAnimation::ReadHex(hex, bytes) ||
        glyphpad::SniffPicture(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size()) ==
            glyphpad::PictureKind::Unknown) {
        bytes->clear();
        return wxString();
    }
    // The message's own bytes, hashed once. The copy is kept (or found kept
    // already) on the picture writer's thread: the picture shows from these bytes.
    const wxString copy = DaxFaceLoader::GetInstance()->KeepInlinePicture(folder, picwire::Md5Of(*bytes), *bytes);
    if (copy.empty()) bytes->clear();
    return copy;
}

// Finds what an animation or image element shows. Inline data wins, then facekey, then facemd5,
// then animationKey: an element with both a facekey and a facemd5 shows the local face and asks
// nobody for a picture.
void DaxRichText::ResolveAnimation(wxKespRichTextAnimation& animation, wxXmlNode* node) {
    wxString data, key, faceKey, faceMd5;
    bool hasData = false, hasKey = false, hasFaceKey = false, hasFaceMd5 = false;
    long type = wxBITMAP_TYPE_GIF;
    // wx's own image carries its type as an attribute and its bytes inline.
    if (node->GetName() == "image" && !node->GetAttribute("imagetype").ToLong(&type)) type = -1;
    // The children are collected before a choice is made, so their order in the message does not
    // matter.
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        const wxString name = child->GetName();
        if (name.IsSameAs("data", false)) {
            hasData = true;
            data = child->GetNodeContent();
        } else if (name.IsSameAs("animationKey", false)) {
            hasKey = true;
            key = child->GetNodeContent();
        } else if (name.IsSameAs("animationType", false)) {
            // An unreadable type becomes -1 rather than passing as the GIF default.
            if (!child->GetNodeContent().ToLong(&type)) type = -1;
        } else if (name.IsSameAs("animationface", false)) {
            for (wxXmlNode* face = child->GetChildren(); face; face = face->GetNext()) {
                if (face->GetName() == "facekey") hasFaceKey = true, faceKey = face->GetNodeContent();
                if (face->GetName() == "facemd5") hasFaceMd5 = true, faceMd5 = face->GetNodeContent();
            }
        }
    }
    // The object always gets a usable type; StoreInlinePicture below still judges the type as it
    // was sent.
    animation.SetType(glyphpad::IsKnownPictureType(type) ? static_cast<int>(type) : static_cast<int>(wxBITMAP_TYPE_GIF));
    wxString path;
    std::string bytes;  // an inline picture's, shown as they are rather than read back
    if (hasData) {
        path = StoreInlinePicture(data, type, &bytes);
    } else if (hasFaceKey) {
        path = m_faceHandler ? m_faceHandler->GetFacePath(faceKey) : wxString();
    } else if (hasFaceMd5) {
        // Each MD5 a line names is looked up once; its file is read on the picture workers.
        const wxString id = faceMd5.Lower();
        // An empty path is remembered too, so a missing picture named ten times in a line costs
        // one cache lookup.
        auto cached = m_cachedOfLine.find(id);
        if (cached == m_cachedOfLine.end())
            cached = m_cachedOfLine.emplace(id, DaxFaceLoader::GetInstance()->CachedPicture(id)).first;
        if (!cached->second.empty()) {
            animation.SetAnimationFile(cached->second);
            animation.ShowFile(cached->second, std::string(id.ToAscii()));
        } else {
            // The answer may come long after this call. The loader's waiter records a control and
            // a serial number, not this object's address.
            DaxFaceLoader::GetInstance()->LoadPic(&animation, faceMd5, m_pictureSender);
        }
        // The picture is shown or on its way; going on would replace it with the failure picture,
        // since `path` is still empty.
        return;
    } else if (hasKey) {
        // Only a built-in face of the face folder, never a path of the peer's choosing.
        path = m_faceHandler ? m_faceHandler->GetFacePath(key) : wxString();
    }
    // An empty path stands for each way a lookup can fail: a refused picture, an unknown face, or
    // an element naming nothing.
    animation.SetAnimationFile(path.empty() ? DaxFaceLoader::GetLoadFailedAniPath() : path);
    // The file may still be waiting for the writer thread, so the picture is shown from memory.
    // The copy's name without its extension, which is its MD5, goes along with the bytes.
    if (!path.empty() && !bytes.empty())
        animation.ShowBytes(std::move(bytes), std::string(wxFileName(path).GetName().ToAscii()));
    else
        animation.ReloadFromPath();
}

// ---- plain text and insertion ------------------------------------------------------

wxString DaxRichText::GetObjectsValue() const {
    // Pictures and faces become bracketed markers: "hi" followed by a face reads "hi[表情]". Unlike
    // TextOfMessage, a line end follows the last paragraph too.
    wxString text;
    const wxRichTextBuffer& buffer = const_cast<DaxRichText*>(this)->GetBuffer();
    for (wxRichTextObjectList::compatibility_iterator p = buffer.GetChildren().GetFirst(); p; p = p->GetNext()) {
        auto* paragraph = dynamic_cast<wxRichTextParagraph*>(p->GetData());
        if (!paragraph) continue;
        for (wxRichTextObjectList::compatibility_iterator c = paragraph->GetChildren().GetFirst(); c; c = c->GetNext()) {
            wxRichTextObject* object = c->GetData();
            if (auto* plain = dynamic_cast<wxRichTextPlainText*>(object)) text += plain->GetText();
            else if (dynamic_cast<wxRichTextImage*>(object)) text += wxString::FromUTF8("[图片]");
            else if (auto* picture = dynamic_cast<wxKespRichTextAnimation*>(object))
                text += wxString::FromUTF8(picture->IsImage() ? "[图片]" : "[表情]");
        }
        text += "\n";
    }
    return text;
}

bool DaxRichText::TransImageToWrite(const wxString& path, int type) {
    // Decoded whole here, on the GUI thread: only what wx may decode so.
    std::string bytes;
    // Reading, header check and decoding work on the same bytes in memory, so a file changed
    // meanwhile cannot slip past the check.
    if (!glyphpad::ReadPictureFile(path, &bytes)) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const glyphpad::PictureHeader header = glyphpad::ReadPictureHeader(data, bytes.size());
    // The header is judged before decoding, because decoding is what costs time and memory.
    if (!glyphpad::MayDecodeInWx(header, data, bytes.size())) return false;
    wxLogNull quiet;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxImage image;
    // The type comes from the header, not from the file's name, so a PNG named .jpg still loads.
    if (!image.LoadFile(in, glyphpad::BitmapTypeOf(header.kind))) return false;
    wxImageHandler* output = wxImage::FindHandler(static_cast<wxBitmapType>(type));
    if (!output || GetFileImageMainBuff().empty()) return false;
    // Time, process id and a random number keep names apart: process 0x1a2b contributes "00001a2b"
    // after eight digits of the time.
    wxString name = wxString::Format("%08lx%08lx", static_cast<unsigned long>(wxGetLocalTimeMillis().GetLo()),
                                     static_cast<unsigned long>(wxGetProcessId()));
    name << "_" << wxString::Format("%lx", static_cast<unsigned long>(random())) << "." << output->GetExtension();
    const wxString target = wxFileName(GetFileImageMainBuff(), name).GetFullPath();
    if (!image.SaveFile(target, static_cast<wxBitmapType>(type))) return false;
    // The block is built from the file just saved, so the saving must come first.
    wxKespRichTextImageBlock block;
    if (!block.MakeImageBlock(target, static_cast<wxBitmapType>(type), image, false)) return false;
    WriteImage(block);
    LayoutContent();
    return true;
}

// Copies a local picture into the image folder as its MD5 plus extension, inserts it and returns
// the MD5, or an empty string when a step fails.
wxString DaxRichText::InsertPicture(const wxString& path) {
    const glyphpad::PictureKind kind = glyphpad::SniffPictureFile(path);
    const wxString folder = GetFileImageMainBuff();
    struct stat st {};
    // Anything but a regular file, a folder or pipe for instance, is turned away before it is read
    // and hashed.
    if (kind == glyphpad::PictureKind::Unknown || folder.empty() || stat(path.fn_str(), &st) != 0 ||
        !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > glyphpad::kMaxPictureBytes)
        return wxString();
    const wxString md5 = FileMd5(path);
    if (md5.empty()) return wxString();
    const wxString copy = wxFileName(folder, md5 + "." + PictureExtension(kind)).GetFullPath();
    // An intact copy is used again without writing. After a copy the MD5 is checked once more,
    // because the source may have changed since it was hashed and the name would then not match
    // the content.
    if (FileMd5(copy) != md5) {
        wxLogNull quiet;
        if (!wxCopyFile(path, copy, true) || FileMd5(copy) != md5) return wxString();
        // The copy is readable by its owner alone, like the folder.
        chmod(copy.fn_str(), 0600);
    }
    // Reported even when the copy was there already, so the cache counts it as just used.
    DaxFaceLoader::GetInstance()->NoteCachedPicture(copy);
    wxKespRichTextAnimation* animation = WriteAnimation(copy, glyphpad::BitmapTypeOf(kind));
    // A picture still being read by the workers counts as inserted; one that is neither loaded nor
    // pending gives an empty result.
    return animation && (animation->IsLoaded() || animation->IsPending()) ? md5 : wxString();
}

// Inserts a face of the face folder by its key; a key without a path is refused and nothing is
// written.
bool DaxRichText::InsertFace(const wxString& faceKey) {
    const wxString path = m_faceHandler ? m_faceHandler->GetFacePath(faceKey) : wxString();
    if (path.empty()) return false;
    return WriteAnimation(path, glyphpad::BitmapTypeOf(glyphpad::SniffPictureFile(path))) != nullptr;
}

// The MD5s of the pictures in the control, without duplicates. Faces are skipped, as they travel
// by key and a receiver looks them up locally.
wxArrayString DaxRichText::GetPictureMd5s() {
    wxArrayString md5s;
    ForEachAnimation([&](wxKespRichTextAnimation& animation) {
        const wxString path = animation.GetAnimationFile();
        if (m_faceHandler && !m_faceHandler->GetFaceKey(path).empty()) return;
        const wxString md5 = TravelMd5(animation);
        if (!md5.empty() && md5s.Index(md5) == wxNOT_FOUND) md5s.Add(md5);
    });
    return md5s;
}

// Counts objects by XML node name, two levels deep: "paragraph" counts the buffer's direct
// children, whatever their class, and other names are matched against the objects inside them.
long DaxRichText::GetRichTextObjectNum(const wxString& kind) {
    long count = 0;
    for (wxRichTextObjectList::compatibility_iterator p = GetBuffer().GetChildren().GetFirst(); p; p = p->GetNext()) {
        auto* paragraph = dynamic_cast<wxRichTextCompositeObject*>(p->GetData());
        if (kind == "paragraph") ++count;
        if (!paragraph) continue;
        for (wxRichTextObjectList::compatibility_iterator c = paragraph->GetChildren().GetFirst(); c; c = c->GetNext())
            if (c->GetData()->GetXMLNodeName() == kind) ++count;
    }
    return count;
}

bool DaxRichText::LoadFile(const wxString& path, int type) {
    return wxKespRichTextCtrl::LoadFile(path, type);
}

bool DaxRichText::SaveFile(const wxString& path, int type) {
    return wxKespRichTextCtrl::SaveFile(path, type);
}

void DaxRichText::MoveEnd() {
    // The caret is moved as well as the insertion point, so that writing goes on after the last
    // content wherever the user clicked before.
    SetCaretPosition(GetLastPosition() - 1);
    SetInsertionPointEnd();
}

void DaxRichText::Clear() {
    wxKespRichTextCtrl::Clear();
}

// ---- styles and events ----------------------------------------------------------------

void DaxRichText::CreateStyles() {
    if (!m_styleSheet) return;
    const wxFont roman(12, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    const wxFont swiss(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    // The sheet takes ownership of the definitions added to it, here and in the list styles below.
    auto paragraph = [this](const wxString& name, const wxRichTextAttr& attr) {
        auto* style = new wxKespRichTextParagraphStyleDefinition(name);
        style->SetStyle(attr);
        m_styleSheet->AddParagraphStyle(style);
    };
    auto character = [this](const wxString& name, const wxRichTextAttr& attr) {
        auto* style = new wxKespRichTextCharacterStyleDefinition(name);
        style->SetStyle(attr);
        m_styleSheet->AddCharacterStyle(style);
    };
    // Builds the shared base: the font's face name, or the normal font's when it has none, at 12
    // points. `flags` adds attributes the style claims besides those its setters mark; 0 adds
    // none, so "Bold" leaves paragraph attributes alone.
    auto face = [](const wxFont& font, long flags) {
        wxRichTextAttr attr;
        attr.SetFontFaceName(font.GetFaceName().empty() ? wxNORMAL_FONT->GetFaceName() : font.GetFaceName());
        attr.SetFontSize(12);
        attr.SetFlags(attr.GetFlags() | flags);
        return attr;
    };
    paragraph("Normal", face(roman, wxTEXT_ATTR_ALL));
    wxRichTextAttr indented = face(roman, wxTEXT_ATTR_LEFT_INDENT | wxTEXT_ATTR_RIGHT_INDENT);
    // Indents are in tenths of a millimetre, so 100 is 10 mm.
    indented.SetLeftIndent(100, 0);
    paragraph("Indented", indented);
    wxRichTextAttr redBoldIndented = indented;
    redBoldIndented.SetFontWeight(wxFONTWEIGHT_BOLD);
    redBoldIndented.SetTextColour(*wxRED);
    paragraph("Red Bold Indented", redBoldIndented);
    wxRichTextAttr firstLine = face(swiss, wxTEXT_ATTR_LEFT_INDENT | wxTEXT_ATTR_RIGHT_INDENT);
    // The second value is the offset of the following lines from the first: the first starts at 10
    // mm, the rest at 100 - 100 = 0.
    firstLine.SetLeftIndent(100, -100);
    paragraph("First Line Indented", firstLine);
    wxRichTextAttr bold = face(roman, 0);
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    character("Bold", bold);
    wxRichTextAttr italic = face(roman, 0);
    italic.SetFontStyle(wxFONTSTYLE_ITALIC);
    character("Italic", italic);
    wxRichTextAttr redBold = bold;
    redBold.SetTextColour(*wxRED);
    character("Red Bold", redBold);

    auto* bullets = new wxKespRichTextListStyleDefinition("Bullet List 1");
    auto* numbers = new wxKespRichTextListStyleDefinition("Numbered List 1");
    auto* outline = new wxKespRichTextListStyleDefinition("Outline List 1");
    // Ten levels, each indented one step further: 60 to 600 (6 to 60 mm) for bullets and numbers,
    // 120 to 1200 for the outline.
    for (int level = 0; level < 10; ++level) {
        bullets->SetAttributes(level, 60 * (level + 1), 60, wxTEXT_ATTR_BULLET_STYLE_STANDARD,
                               level == 1 || level == 3 ? "standard/square" : "standard/circle");
        // Level 0 reads "1.", level 1 "(a)", level 2 "(i)", level 3 "(I)"; deeper levels keep the
        // Arabic form.
        long numberStyle = wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD |
                           wxTEXT_ATTR_BULLET_STYLE_ALIGN_RIGHT;
        if (level == 1) numberStyle = wxTEXT_ATTR_BULLET_STYLE_LETTERS_LOWER | wxTEXT_ATTR_BULLET_STYLE_PARENTHESES;
        if (level == 2) numberStyle = wxTEXT_ATTR_BULLET_STYLE_ROMAN_LOWER | wxTEXT_ATTR_BULLET_STYLE_PARENTHESES;
        if (level == 3) numberStyle = wxTEXT_ATTR_BULLET_STYLE_ROMAN_UPPER | wxTEXT_ATTR_BULLET_STYLE_PARENTHESES;
        numbers->SetAttributes(level, 60 * (level + 1), 60, numberStyle);
        outline->SetAttributes(level, 120 * (level + 1), 120,
                               level < 4 ? wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD
                                         : wxTEXT_ATTR_BULLET_STYLE_OUTLINE | wxTEXT_ATTR_BULLET_STYLE_PERIOD);
    }
    m_styleSheet->AddListStyle(bullets);
    m_styleSheet->AddListStyle(numbers);
    m_styleSheet->AddListStyle(outline);
}

// Shows the control's context menu as a flat menu. The flat menu is made on first use and kept, so
// it is emptied before it takes over the entries of `menu`.
bool DaxRichText::OnCustomContextMenu(wxMenu* menu, wxWindow* window) {
    if (!m_menu) m_menu = std::make_unique<wxFlatMenu>();
    m_menu->Clear();
    m_menu->CoverWithWXMenu(menu);
    m_menu->Popup(wxGetMousePosition(), window);
    return true;
}

// Skip lets the key go on to the control's own handling; without it typing would stop here.
void DaxRichText::OnChar(wxKeyEvent& event) {
    event.Skip();
}

// Left without Skip, so a right click event ends here and is not passed to later handlers.
void DaxRichText::OnRightClick(wxRichTextEvent&) {}

// The sink sees the scrolling first. Skip comes after it, so the control still scrolls itself
// whatever the sink did with the event.
void DaxRichText::OnScrollEvent(wxScrollWinEvent& event) {
    if (m_scrollSink) m_scrollSink->GetEventHandler()->ProcessEvent(event);
    event.Skip();
}

// While m_handUrl is unset, text changes stop here and later handlers do not hear of them.
void DaxRichText::OnUpdateText(wxCommandEvent& event) {
    if (m_handUrl) event.Skip();
}

// Skip is needed for the control to place the caret and follow links on a click.
void DaxRichText::OnMouseEvent(wxMouseEvent& event) {
    event.Skip();
}
