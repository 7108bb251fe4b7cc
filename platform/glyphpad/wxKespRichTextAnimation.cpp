/*
 * Places a picture, still or animated, in rich text as an object that is waiting, decoded, refused
 * with a placeholder text, or just an empty frame. With an owning control the work goes in steps:
 * ShowFile asks for a probe, SetProbed takes the answer, ShowByHeader asks for admission and a
 * decode, and SetDecoded takes the result. ShowBytes enters the same path at the header step. With
 * no owner, the bytes are read and decoded within the call. A picture found in the shared
 * PictureStore under its key skips the decode. Layout, GetRangeSize and Draw work from whatever
 * state is current.
 */
#include "wxKespRichTextAnimation.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/dc.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/settings.h>

#include "PictureGuiBytes.h"
#include "PictureKind.h"
#include "PictureScaler.h"
#include "PictureStore.h"
#include "wxKespRichTextCtrl.h"
#include "wxKespRichTextXMLHandler.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxKespRichTextAnimation, wxRichTextObject);

namespace {
long NextSerial() {
    static std::atomic<long> serial{0};
    return ++serial;
}

/// The key of a picture file named by its path: its name, size and time.
std::string FileKey(const wxString& path, const struct stat& st) {
    return "file:" + std::string(path.utf8_str()) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

int HexDigit(wxStringCharType c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}
}  // namespace

wxKespRichTextAnimation::wxKespRichTextAnimation(wxRichTextObject* parent, wxKespRichTextCtrl* owner)
    : wxRichTextObject(parent), m_owner(owner), m_serial(NextSerial()) {}

wxKespRichTextAnimation::wxKespRichTextAnimation(const wxKespRichTextAnimation& other) : wxRichTextObject() {
    Copy(other);
}

void wxKespRichTextAnimation::Copy(const wxKespRichTextAnimation& other) {
    wxRichTextObject::Copy(other);
    m_path = other.m_path;
    m_type = other.m_type;
    m_image = other.m_image;
    m_owner = other.m_owner;
    m_serial = other.m_serial;
    // Shares the decoded picture rather than duplicating it; with the key and pending flags below,
    // a copy of a waiting object is waiting too.
    m_picture = other.m_picture;
    m_key = other.m_key;
    m_pending = other.m_pending;
    m_probing = other.m_probing;
    m_pendingSize = other.m_pendingSize;
    m_frame = other.m_frame;
    m_shownMs = other.m_shownMs;
    m_placeholder = other.m_placeholder;
}

bool wxKespRichTextAnimation::ReloadFromPath() {
    struct stat st {};
    // Only a regular file will do: opening a pipe, for example, could block.
    if (m_path.empty() || stat(m_path.fn_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        Forget();
        return false;
    }
    if (m_owner) return ShowFile(m_path, FileKey(m_path, st));
    // An object of no control (the clipboard's): read once, judged by what
    // its decoder will read, decoded from the same bytes.
    std::string bytes;
    if (!glyphpad::ReadPictureFile(m_path, &bytes)) {
        Forget();
        return false;
    }
    return ShowBytes(std::move(bytes));
}

bool wxKespRichTextAnimation::ShowFile(const wxString& path, const std::string& key) {
    m_path = path;
    // ReloadFromPath calls back here only with an owner, so the two never loop; the key passed in
    // is not used on this way.
    if (!m_owner) return ReloadFromPath();
    Forget();
    m_key = key;
    if (std::shared_ptr<const glyphpad::DecodedPicture> decoded = glyphpad::PictureStore::Get().Find(key))
        return ShowDecoded(key, decoded);
    // An empty frame until a worker has read the file's header.
    m_pending = true;
    m_probing = true;
    // No size is known yet, so ShownSize falls back to 16 by 16. The true returned below means a
    // probe was asked for, not that a picture is loaded.
    m_pendingSize = wxSize();
    m_owner->ProbePicture(key, path);
    return true;
}

// Needs an owner. The flags are cleared first; ShowByHeader sets m_pending again if a decode
// follows.
void wxKespRichTextAnimation::SetProbed(const glyphpad::PictureStore::Probed& probed) {
    m_pending = false;
    m_probing = false;
    Invalidate(wxRICHTEXT_ALL);
    if (probed.refused) {
        m_placeholder = glyphpad::OverBudgetPlaceholder();
        return;
    }
    // A copy, so the key and the lambda's reference to it hold even if m_key changes during the
    // calls.
    const std::string key = m_key;
    ShowByHeader(key, probed.header, [&] { m_owner->DecodePictureFile(key, m_path, probed.bytes); });
}

// Keeps m_path, so ReloadFromPath can try again, and m_pendingSize, which ShownSize ignores while
// m_pending is false.
void wxKespRichTextAnimation::Forget() {
    m_picture.reset();
    m_placeholder.clear();
    m_key.clear();
    m_pending = false;
    m_probing = false;
    m_frame = 0;
    m_shownMs = 0;
    Invalidate(wxRICHTEXT_ALL);
}

bool wxKespRichTextAnimation::ShowDecoded(const std::string& key,
                                          const std::shared_ptr<const glyphpad::DecodedPicture>& decoded) {
    // Even a picture that needs no decoding must be admitted by the owner, charged here for the
    // bytes it holds decoded; without an owner nothing is asked.
    if (m_owner && !m_owner->AdmitPicture(key, glyphpad::PictureCost{0, decoded->Bytes(), 0}, decoded)) {
        m_placeholder = glyphpad::OverBudgetPlaceholder();
        return false;
    }
    m_picture = decoded;
    if (m_owner && decoded->FrameCount() > 1) m_owner->NoteAnimated();
    return true;
}

// Needs an owner. True means shown or being decoded; false leaves a placeholder for an oversized
// picture or a spent budget, and sets none for other headers that may not be decoded.
bool wxKespRichTextAnimation::ShowByHeader(const std::string& key, const glyphpad::PictureHeader& header,
                                           const std::function<void()>& decode) {
    using namespace glyphpad;
    if (!MayDecode(header)) {
        if (IsOversized(header)) m_placeholder = PicturePlaceholder(header);
        return false;
    }
    // Looks again, since the picture may have been decoded under this key after ShowFile's search
    // missed.
    if (std::shared_ptr<const DecodedPicture> decoded = PictureStore::Get().Find(key)) return ShowDecoded(key, decoded);
    if (!m_owner->AdmitPicture(key, header.cost, nullptr)) {
        m_placeholder = OverBudgetPlaceholder();
        return false;
    }
    // Set before decode, so a result delivered within that call would not be overwritten as
    // pending.
    m_pending = true;
    m_pendingSize = ShownSizeOf(header.size);
    decode();
    return true;
}

bool wxKespRichTextAnimation::ShowBytes(std::string bytes, std::string key) {
    using namespace glyphpad;
    Forget();
    // The header readers inflate nothing and stop where the decoders stop:
    // this much is cheap enough for the GUI thread.
    const PictureHeader header = ReadPictureHeader(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (!MayDecode(header)) {
        if (IsOversized(header)) m_placeholder = PicturePlaceholder(header);
        return false;
    }
    if (key.empty()) key = PictureKey(bytes);
    m_key = key;
    if (!m_owner) {  // an object of no control (the clipboard's): one picture, within its budget
        if (std::shared_ptr<const DecodedPicture> decoded = PictureStore::Get().Find(key)) return ShowDecoded(key, decoded);
        SetDecoded(DecodePicture(bytes));
        return IsLoaded();
    }
    // The lambda runs at most once and before ShowByHeader returns, so it can capture by reference
    // and move the bytes out; if it does not run, they are dropped on return.
    return ShowByHeader(key, header, [&] { m_owner->DecodePicture(key, std::move(bytes)); });
}

void wxKespRichTextAnimation::SetDecoded(const glyphpad::DecodeOutcome& outcome) {
    m_picture = outcome.picture;
    m_placeholder = outcome.picture ? wxString() : outcome.placeholder;
    m_pending = false;
    m_probing = false;
    m_frame = 0;
    m_shownMs = 0;
    Invalidate(wxRICHTEXT_ALL);
}

// Returns true when the frame changed, which moves by one at most and wraps after the last. With a
// delay of 100 and steps of 40, the third call reaches 120, changes the frame and restarts from 0,
// not 20.
bool wxKespRichTextAnimation::Advance(long elapsedMs) {
    if (!m_picture || m_picture->FrameCount() < 2) return false;
    m_shownMs += elapsedMs;
    if (m_shownMs < m_picture->Delay(m_frame)) return false;
    m_shownMs = 0;
    m_frame = (m_frame + 1) % m_picture->FrameCount();
    return true;
}

wxFont wxKespRichTextAnimation::PlaceholderFont() const {
    return GetAttributes().HasFont() ? GetAttributes().GetFont() : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
}

wxSize wxKespRichTextAnimation::PlaceholderSize(wxDC& dc) const {
    const wxFont font = PlaceholderFont();
    if (m_owner) return m_owner->TextExtent(dc, font, m_placeholder);
    dc.SetFont(font);
    return dc.GetTextExtent(m_placeholder);
}

wxSize wxKespRichTextAnimation::ShownSize() const {
    if (IsLoaded()) return m_picture->Size();
    if (m_pending && m_pendingSize.x > 0 && m_pendingSize.y > 0) return m_pendingSize;
    return wxSize(16, 16);
}

// Hex of the file at m_path as it is now, not of the decoded picture; empty when it cannot be
// opened, is over kMaxPictureBytes or reads short. Byte 74 splits into 4 and 10, giving "4A".
wxString wxKespRichTextAnimation::WriteHex() const {
    wxFFile file;
    {
        wxLogNull quiet;
        if (!file.Open(m_path, "rb")) return wxString();
    }
    const wxFileOffset length = file.Length();
    if (length < 0 || static_cast<size_t>(length) > glyphpad::kMaxPictureBytes) return wxString();
    std::string bytes(static_cast<size_t>(length), '\0');
    glyphpad::NotePictureBytesRead(bytes.size());
    if (length > 0 && file.Read(&bytes[0], bytes.size()) != bytes.size()) return wxString();
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return wxString::FromAscii(hex.c_str());
}

// Undoes WriteHex, taking lower case too: "4a" is 4 << 4 | 10, or 74. The length is checked before
// memory is reserved, and on failure bytes is left empty.
bool wxKespRichTextAnimation::ReadHex(const wxString& hex, std::string* bytes) {
    bytes->clear();
    if (hex.empty() || hex.length() % 2 != 0 || hex.length() / 2 > glyphpad::kMaxPictureBytes) return false;
    bytes->reserve(hex.length() / 2);
    const wxStringCharType* digits = hex.wx_str();
    for (size_t i = 0; i < hex.length(); i += 2) {
        const int high = HexDigit(digits[i]), low = HexDigit(digits[i + 1]);
        if (high < 0 || low < 0) {
            bytes->clear();
            return false;
        }
        *bytes += static_cast<char>((high << 4) | low);
    }
    return true;
}

bool wxKespRichTextAnimation::Draw(wxDC& dc, wxRichTextDrawingContext&, const wxRichTextRange&,
                                   const wxRichTextSelection& selection, const wxRect& rect, int, int) {
    if (!IsShown()) return true;
    const wxSize size = ShownSize();
    // Stands on the bottom of rect: a picture 30 high in a rect of 40 starts 10 down.
    const wxPoint at(rect.x, rect.y + rect.height - size.y);
    if (IsLoaded()) {
        const wxBitmap& bitmap = m_picture->Bitmap(std::min(m_frame, m_picture->FrameCount() - 1));
        if (bitmap.IsOk()) dc.DrawBitmap(bitmap, at, true);
    } else if (IsRefused()) {
        const wxSize text = PlaceholderSize(dc);
        dc.SetFont(PlaceholderFont());
        dc.SetTextForeground(wxColour(128, 128, 128));
        dc.DrawText(m_placeholder, rect.x, rect.y + rect.height - text.y);
    } else {
        dc.SetPen(*wxLIGHT_GREY_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(wxRect(at, size));
    }
    if (selection.WithinSelection(GetRange().GetStart(), this)) {
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // The mode must be put back after the outline, or later drawing on dc would be inverted
        // too.
        dc.SetLogicalFunction(wxINVERT);
        dc.DrawRectangle(wxRect(at, size));
        dc.SetLogicalFunction(wxCOPY);
    }
    return true;
}

bool wxKespRichTextAnimation::Layout(wxDC& dc, wxRichTextDrawingContext&, const wxRect& rect, const wxRect&, int) {
    // Same choice as in GetRangeSize; the two must agree, or lines are broken by one width and the
    // object is placed with another.
    const wxSize size = IsRefused() ? PlaceholderSize(dc) : ShownSize();
    SetCachedSize(size);
    SetMaxSize(size);
    SetMinSize(size);
    SetPosition(rect.GetPosition());
    return true;
}

bool wxKespRichTextAnimation::GetRangeSize(const wxRichTextRange& range, wxSize& size, int& descent, wxDC& dc,
                                           wxRichTextDrawingContext&, int, const wxPoint&, const wxSize&,
                                           wxArrayInt* partialExtents) const {
    if (!range.IsWithin(GetRange())) return false;
    size = IsRefused() ? PlaceholderSize(dc) : ShownSize();
    // Descent 0 sets the whole object on the baseline.
    descent = 0;
    // The object fills one position in the text, so one extent is added.
    if (partialExtents) partialExtents->Add(size.x);
    return true;
}

bool wxKespRichTextAnimation::ImportFromXML(wxRichTextBuffer* buffer, wxXmlNode* node, wxRichTextXMLHandler* handler,
                                            bool* recurse) {
    // Keeps wx from reading the child nodes itself; ImportObjects deals with the node.
    if (recurse) *recurse = false;
    if (auto* kesp = dynamic_cast<wxKespRichTextXMLHandler*>(handler)) return kesp->ImportObjects(buffer, this, node);
    return false;
}

bool wxKespRichTextAnimation::ExportXML(wxOutputStream& stream, int indent, wxRichTextXMLHandler* handler) {
    if (auto* kesp = dynamic_cast<wxKespRichTextXMLHandler*>(handler)) return kesp->ExportXML(stream, *this, indent);
    return false;
}

bool wxKespRichTextAnimation::ExportXML(wxXmlNode* parent, wxRichTextXMLHandler* handler) {
    if (auto* kesp = dynamic_cast<wxKespRichTextXMLHandler*>(handler)) return kesp->ExportXML(parent, *this);
    return false;
}
