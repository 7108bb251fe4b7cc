#pragma once
// The rich-text control of chat messages and its message XML.
#include <map>
#include <memory>
#include <vector>

#include "KespRichTextTypes.h"
#include "RichTextWhitelist.h"
#include "wxKespRichTextCtrl.h"
#include "wxKespRichTextXMLHandler.h"

class FaceInfoHandle;
class wxFlatMenu;
class wxKespRichTextAnimation;

/// Shows received messages and takes the user's input. It is its own XML
/// handler: faces and pictures travel as "animation" elements naming a face
/// key or the picture's MD5 (never a local path), or carrying the picture.
class DaxRichText : public wxKespRichTextCtrl, public wxKespRichTextXMLHandler {
public:
    DaxRichText();
    DaxRichText(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& value = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxRE_MULTILINE, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = wxASCII_STR(wxTextCtrlNameStr));
    ~DaxRichText() override;

    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& value = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxRE_MULTILINE, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = wxASCII_STR(wxTextCtrlNameStr));

    /// Most characters of message XML taken: no stanza the client takes
    /// holds more; longer text is shown plain, and only its start.
    static constexpr size_t kMaxMessageXmlChars = 512 * 1024;
    /// Whether `xml` may be handed to the XML parser as a message: within
    /// kMaxMessageXmlChars, no DTD (entities), no nesting deeper and no
    /// element with more attributes than a message needs.
    static bool IsAcceptableMessage(const wxString& xml);
    /// The MD5s of the pictures a message shows by reference only (no face
    /// key, no inline data): the ones to fetch from its writer.
    static wxArrayString ListFaceMd5s(const wxString& xml);
    /// The text a reader sees of message `xml`, its paragraphs on lines of
    /// their own: its texts and symbols in order (pictures add nothing),
    /// what the control would show of it were nothing cut. False when `xml`
    /// is no message the control shows.
    static bool TextOfMessage(const wxString& xml, wxString* text);

    /// The whole buffer as message XML.
    wxString ToXML();
    /// Appends a message. Text that is no message XML is refused (false);
    /// with `plainFallback` it is shown as plain text instead, never parsed.
    /// `output` receives the document read, or the text itself on fallback.
    /// Only the first lines and characters are laid out (TextBudget); past
    /// them a link (glyphpad::WholeTextUrl) says how many more there are.
    bool FromXML(const wxString& xml, bool plainFallback, wxString* output = nullptr);
    /// Appends plain text on a line of its own, never parsed, bounded for
    /// layout as a message is.
    void AppendPlain(const wxString& text);
    /// Whether the last message appended was cut for layout.
    bool WasLastMessageCut() const { return m_textBudget.IsCut(); }
    /// Plain text: texts, "[图片]" per image, "[表情]" per face or picture,
    /// "\n" after each paragraph.
    wxString GetObjectsValue() const override;
    /// Inserts a picture file at the caret, converted to `type` under a new
    /// unique name in the picture folder, as an image. False when the file
    /// cannot be read or converted.
    bool TransImageToWrite(const wxString& path, int type);
    /// Copies a picture file into the picture folder as "<md5>.<ext>" and
    /// inserts it at the caret as a picture object; its MD5, or empty when
    /// the file is no picture the chat can show.
    wxString InsertPicture(const wxString& path);
    /// Inserts the face of `faceKey` at the caret; false for an unknown key.
    bool InsertFace(const wxString& faceKey);
    long GetRichTextObjectNum(const wxString& kind);
    /// The MD5s of the pictures in the buffer that are no built-in faces.
    wxArrayString GetPictureMd5s();

    bool LoadFile(const wxString& path, int type = wxRICHTEXT_TYPE_ANY);
    bool SaveFile(const wxString& path, int type = wxRICHTEXT_TYPE_ANY);
    bool DoPutStream(wxRichTextBuffer* buffer, wxOutputStream& out);
    bool DoGetStream(wxInputStream& in, wxOutputStream& out, bool append);
    void MoveEnd();
    void Clear() override;

    void RegisteFaceInfoHandler(FaceInfoHandle* handler) { m_faceHandler = handler; }
    void RegistScrollEventSink(wxWindow* sink) { m_scrollSink = sink; }
    /// The next animation written to XML carries its picture inline.
    void ShowAnimation(bool inlinePicture) { m_inlineNext = inlinePicture; }
    /// Who wrote the messages appended next: pictures they name by MD5 and
    /// the cache lacks are asked from there as they are read.
    void SetPictureSender(const wxString& jid) { m_pictureSender = jid; }
    void SetIsHandUrl(bool on) { m_handUrl = on; }
    bool IsHandUrl() const { return m_handUrl; }
    void CreateStyles();
    bool OnCustomContextMenu(wxMenu* menu, wxWindow* window) override;

    // wxKespRichTextXMLHandler
    bool ExportXML(wxOutputStream& stream, wxRichTextObject& obj, int level) override;
    bool ExportXML(wxXmlNode* parent, wxRichTextObject& obj) override;
    bool ImportObjects(wxRichTextBuffer* buffer, wxRichTextObject* obj, wxXmlNode* node) override;

protected:
    wxKespRichTextCtrl* GetAnimationOwner() const override { return const_cast<DaxRichText*>(this); }

private:
    void Init();
    /// Loads a message; `out`, when given, receives the parsed document.
    bool DoLoadXml(const wxString& xml, wxOutputStream* out);
    /// Writes `text` bounded for layout on a line of its own, and the link when cut.
    void WriteBoundedPlain(const wxString& text);
    /// Writes the link to the whole text of a message cut for layout.
    void WriteMoreLink();
    /// The child elements of an exported animation, in order.
    std::vector<std::pair<wxString, wxString>> AnimationElements(wxKespRichTextAnimation& animation);
    /// The picture of an "animation" element, by the first rule that applies.
    void ResolveAnimation(wxKespRichTextAnimation& animation, wxXmlNode* node);
    /// Keeps a picture carried inline in the picture folder under its MD5
    /// (written on the picture writer's thread); its path, and its bytes in
    /// `bytes`; empty (and no bytes) when the text is no picture of a known
    /// kind or it cannot be written.
    wxString StoreInlinePicture(const wxString& hex, long type, std::string* bytes);
    void WritePlain(const wxString& text);
    void OnChar(wxKeyEvent& event);
    void OnRightClick(wxRichTextEvent& event);
    void OnScrollEvent(wxScrollWinEvent& event);
    void OnUpdateText(wxCommandEvent& event);
    void OnMouseEvent(wxMouseEvent& event);

    std::unique_ptr<wxKespRichTextStyleSheet> m_styleSheet;
    wxWindow* m_scrollSink = nullptr;
    FaceInfoHandle* m_faceHandler = nullptr;
    bool m_handUrl = false;
    bool m_inlineNext = false;
    std::unique_ptr<wxFlatMenu> m_menu;  // made at its first use
    // While a message is read: the cached picture (or none) of each MD5 it
    // names, looked up once, and what of its text is laid out.
    std::map<wxString, wxString> m_cachedOfLine;
    glyphpad::TextBudget m_textBudget;
    wxString m_pictureSender;
};
