#pragma once
// A picture object of the rich text: plays a GIF, shows any other picture still.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/richtext/richtextbuffer.h>

#include "PictureDecoder.h"
#include "PictureStore.h"

class wxKespRichTextCtrl;

/// A face or picture in the rich text. Which decoder reads the file is
/// chosen by its content, never by its name. An object of a control is
/// decoded by the picture store's workers and shows an empty frame of the
/// picture's size until then; reloading, drawing and frame stepping happen
/// on the GUI thread.
class wxKespRichTextAnimation : public wxRichTextObject {
public:
    explicit wxKespRichTextAnimation(wxRichTextObject* parent = nullptr, wxKespRichTextCtrl* owner = nullptr);
    wxKespRichTextAnimation(const wxKespRichTextAnimation& other);

    /// The picture file shown (set by its users, read by ReloadFromPath).
    void SetAnimationFile(const wxString& path) { m_path = path; }
    const wxString& GetAnimationFile() const { return m_path; }
    /// Whether the object shows one of wx's own image objects, which takes
    /// this object's picture path: it reads as a picture, named "image".
    void SetImage(bool image) { m_image = image; }
    bool IsImage() const { return m_image; }
    /// The bitmap type the picture travels as (wxBITMAP_TYPE_GIF, ...).
    void SetType(int type) { m_type = type; }
    int GetType() const { return m_type; }
    /// Loads the picture file again: at once when the same picture is
    /// decoded already or the object belongs to no control, else read and
    /// decoded on the picture workers (IsPending until then), keyed by the
    /// file's name, size and time. False (and an empty picture) when it is
    /// missing, or no control's and too large or no picture.
    bool ReloadFromPath();
    /// Shows the picture file at `path` whose bytes have the key `key` (a
    /// cached picture's MD5, checked when it was stored): as ReloadFromPath,
    /// the GUI thread reading none of it.
    bool ShowFile(const wxString& path, const std::string& key);
    /// Shows the picture of `bytes` as ReloadFromPath shows a file's (an
    /// image of pasted rich text, which has no file); `key` when it is
    /// known already (PictureKey of the bytes).
    bool ShowBytes(std::string bytes, std::string key = std::string());
    /// Goes on with what a worker read of the file's header (ShowFile).
    void SetProbed(const glyphpad::PictureStore::Probed& probed);
    /// The key of the picture shown or awaited (PictureKey, or a file's).
    const std::string& GetKey() const { return m_key; }
    /// Whether the picture file is being read for its header.
    bool IsProbing() const { return m_probing; }
    bool IsLoaded() const { return m_picture && m_picture->FrameCount() > 0; }
    /// Whether the picture is being decoded; an empty frame shows meanwhile.
    bool IsPending() const { return m_pending; }
    /// Whether the picture was refused undecoded for its size or budget; a
    /// line of text (GetPlaceholder) then shows in its place.
    bool IsRefused() const { return !IsLoaded() && !m_placeholder.empty(); }
    const wxString& GetPlaceholder() const { return m_placeholder; }
    size_t GetFrameCount() const { return m_picture ? m_picture->FrameCount() : 0; }
    /// The decoded picture shown, shared with every object showing the same one.
    const std::shared_ptr<const glyphpad::DecodedPicture>& GetPicture() const { return m_picture; }
    /// Shows what the worker made of the picture.
    void SetDecoded(const glyphpad::DecodeOutcome& outcome);
    /// The rich-text control the object was made for.
    wxKespRichTextCtrl* GetRichTextCtrl() const { return m_owner; }
    void SetRichTextCtrl(wxKespRichTextCtrl* owner) { m_owner = owner; }
    /// A number that follows the object through copies (undo, fragments),
    /// so that it can be found again in its control.
    long GetSerial() const { return m_serial; }

    /// The picture file as upper-case hexadecimal text; empty when it cannot
    /// be read or is larger than a chat picture may be.
    wxString WriteHex() const;
    /// The bytes of `hex` into `bytes`; false (and no bytes) for odd or
    /// non-hexadecimal text or more than a chat picture's bytes.
    static bool ReadHex(const wxString& hex, std::string* bytes);

    /// Steps a playing GIF by `elapsedMs`; true when another frame shows.
    bool Advance(long elapsedMs);

    // wxRichTextObject
    bool Draw(wxDC& dc, wxRichTextDrawingContext& context, const wxRichTextRange& range,
              const wxRichTextSelection& selection, const wxRect& rect, int descent, int style) override;
    bool Layout(wxDC& dc, wxRichTextDrawingContext& context, const wxRect& rect, const wxRect& parentRect,
                int style) override;
    bool GetRangeSize(const wxRichTextRange& range, wxSize& size, int& descent, wxDC& dc,
                      wxRichTextDrawingContext& context, int flags, const wxPoint& position = wxPoint(0, 0),
                      const wxSize& parentSize = wxDefaultSize, wxArrayInt* partialExtents = nullptr) const override;
    bool IsEmpty() const override { return false; }
    bool IsFloatable() const override { return false; }
    bool UsesParagraphAttributes() const override { return false; }
    wxString GetXMLNodeName() const override { return m_image ? "image" : "animation"; }
    wxRichTextObject* Clone() const override { return new wxKespRichTextAnimation(*this); }
    void Copy(const wxKespRichTextAnimation& other);
    bool ImportFromXML(wxRichTextBuffer* buffer, wxXmlNode* node, wxRichTextXMLHandler* handler,
                       bool* recurse) override;
    bool ExportXML(wxOutputStream& stream, int indent, wxRichTextXMLHandler* handler) override;
    bool ExportXML(wxXmlNode* parent, wxRichTextXMLHandler* handler) override;

private:
    /// Drops the picture, its placeholder and its playing state.
    void Forget();
    /// Shows the decoded picture of `key`, within the control's budget.
    bool ShowDecoded(const std::string& key, const std::shared_ptr<const glyphpad::DecodedPicture>& decoded);
    /// Shows the picture that `header` describes: a placeholder, the
    /// decoded picture at hand, or, admitted, an empty frame while `decode`
    /// has it decoded.
    bool ShowByHeader(const std::string& key, const glyphpad::PictureHeader& header,
                      const std::function<void()>& decode);
    wxSize ShownSize() const;
    wxFont PlaceholderFont() const;
    wxSize PlaceholderSize(wxDC& dc) const;

    wxString m_path;
    int m_type = wxBITMAP_TYPE_GIF;
    bool m_image = false;
    wxKespRichTextCtrl* m_owner = nullptr;
    long m_serial = 0;
    std::shared_ptr<const glyphpad::DecodedPicture> m_picture;  // shared by copies
    std::string m_key;
    bool m_pending = false;
    bool m_probing = false;  // pending, its file's header not yet read
    wxSize m_pendingSize;  // the size the picture will show at
    size_t m_frame = 0;
    long m_shownMs = 0;
    wxString m_placeholder;  // shown instead of a picture refused for its size

    wxDECLARE_DYNAMIC_CLASS(wxKespRichTextAnimation);
};
