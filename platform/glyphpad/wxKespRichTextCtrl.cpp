/*
 * Keeps the content of a rich-text control fit to lay out and its pictures moving. Before each
 * layout the text waiting for it is replaced where the shaper would not take it, and what was put
 * in is remembered for AsEntered. Pictures are tracked by key: a request goes to the picture
 * store, and the answer is matched with the objects that are in the buffer by then, not with those
 * that asked. The answers end in QueueRefresh, which merges layouts and paints, and one timer
 * steps the GIFs while there are some to play.
 */
#include "wxKespRichTextCtrl.h"

#include <algorithm>
#include <memory>

#include <wx/clipbrd.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include "PeerTextBounds.h"
#include "PictureStore.h"
#include "TextMeasureDC.h"
#include "wxKespRichTextAnimation.h"

namespace {
// Both the timer's period and the time credited to the GIFs at each tick, so a late tick still
// counts as 50 ms.
constexpr int kAnimationTickMs = 50;
}

wxKespRichTextCtrl::wxKespRichTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                                       const wxSize& size, long style, const wxValidator& validator,
                                       const wxString& name) {
    Create(parent, id, value, pos, size, style, validator, name);
}

wxKespRichTextCtrl::~wxKespRichTextCtrl() {
    // The picture store's answers capture this control; m_life is what tells them that it is gone,
    // so it is given up first.
    m_life.reset();
    m_animationTimer.Stop();
}

bool wxKespRichTextCtrl::Create(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                                const wxSize& size, long style, const wxValidator& validator,
                                const wxString& name) {
    if (!wxRichTextCtrl::Create(parent, id, value, pos, size, style, validator, name)) return false;
    // SetOwner gives the timer its id, so it comes before Bind. Bound by that id, the handler sees
    // this timer alone and not others of the window.
    m_animationTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &wxKespRichTextCtrl::OnAnimationTick, this, m_animationTimer.GetId());
    return true;
}

// Looks two levels deep: the buffer's children and their direct children, so a picture nested
// deeper, as in a table cell, is not visited. `visit` must not insert or remove objects, since the
// walk steps on from the node just visited.
void wxKespRichTextCtrl::ForEachAnimation(const std::function<void(wxKespRichTextAnimation&)>& visit) {
    for (wxRichTextObjectList::compatibility_iterator p = GetBuffer().GetChildren().GetFirst(); p; p = p->GetNext()) {
        auto* paragraph = dynamic_cast<wxRichTextCompositeObject*>(p->GetData());
        if (!paragraph) continue;
        for (wxRichTextObjectList::compatibility_iterator c = paragraph->GetChildren().GetFirst(); c; c = c->GetNext())
            if (auto* animation = dynamic_cast<wxKespRichTextAnimation*>(c->GetData())) visit(*animation);
    }
}

// The first match in buffer order wins. The pointer is good only while the object stays in the
// buffer; keep the serial to find it again later.
wxKespRichTextAnimation* wxKespRichTextCtrl::FindAnimation(long serial) {
    wxKespRichTextAnimation* found = nullptr;
    ForEachAnimation([&](wxKespRichTextAnimation& animation) {
        if (!found && animation.GetSerial() == serial) found = &animation;
    });
    return found;
}

// Loads the picture into a local object first and inserts a clone, which carries the same serial.
// The object returned is looked up by that serial, and is null when the buffer does not hold it.
wxKespRichTextAnimation* wxKespRichTextCtrl::WriteAnimation(const wxString& path, int type) {
    wxKespRichTextAnimation animation(nullptr, this);
    animation.SetAnimationFile(path);
    animation.SetType(type);
    animation.ReloadFromPath();
    const long serial = animation.GetSerial();
    // The caret position is that of the character before the caret, -1 at the start: a caret at 4
    // inserts at 5, one at -1 inserts at 0.
    GetFocusObject()->InsertObjectWithUndo(&GetBuffer(), GetCaretPosition() + 1, animation.Clone(), this, 0);
    LayoutContent();
    // A picture still being decoded counts no frames here; ShowDecodedPictures starts the timer
    // for it later.
    if (animation.GetFrameCount() > 1) NoteAnimated();
    return FindAnimation(serial);
}

void wxKespRichTextCtrl::AdmitBufferText(wxRichTextBuffer& buffer) {
    // A read-only control shows only what its owner wrote, admitted on its way.
    const wxRichTextRange invalid = buffer.GetInvalidRange(true);
    // wxRICHTEXT_NONE means that nothing waits for layout, wxRICHTEXT_ALL that everything does.
    if (!IsEditable() || invalid == wxRICHTEXT_NONE) return;
    long moved = 0;  // characters the caret's text grew by before it
    bool changed = false;
    const long caret = GetCaretPosition();
    for (wxRichTextObjectList::compatibility_iterator p = buffer.GetChildren().GetFirst(); p; p = p->GetNext()) {
        auto* paragraph = dynamic_cast<wxRichTextParagraph*>(p->GetData());
        if (!paragraph || (invalid != wxRICHTEXT_ALL && paragraph->GetRange().IsOutside(invalid))) continue;
        for (wxRichTextObjectList::compatibility_iterator o = paragraph->GetChildren().GetFirst(); o; o = o->GetNext()) {
            // wx measures each text object on its own (or a part of it).
            auto* text = dynamic_cast<wxRichTextPlainText*>(o->GetData());
            if (!text || glyphpad::IsShapeableWhileWritten(text->GetText())) continue;
            const wxString entered = text->GetText();
            const wxString admitted = glyphpad::ShapeableText(entered);
            // Ranges and caret are both still those of the old text here. With the caret at 9, a
            // run over 0 to 4 that shrinks from five characters to three moves it to 7; a run that
            // reaches beyond the caret does not count.
            if (text->GetRange().GetEnd() <= caret)
                moved += static_cast<long>(admitted.length()) - static_cast<long>(entered.length());
            text->SetText(admitted);
            // Appended in order of admission, which AsEntered relies on when it walks from the
            // back.
            m_admitted.emplace_back(admitted, entered);
            changed = true;
        }
    }
    if (!changed) return;
    // Replacing a run's text leaves the ranges after it as they were; they are renumbered before
    // the buffer's end is read for the caret below.
    buffer.UpdateRanges();
    buffer.Invalidate(wxRICHTEXT_ALL);
    // The steps to undo name places in the text as it was.
    buffer.GetCommandProcessor()->ClearCommands();
    // The selection, too, names places in the old text.
    SelectNone();
    SetCaretPosition(std::min(std::max(caret + moved, -1L), buffer.GetOwnRange().GetEnd() - 1));
}

wxString wxKespRichTextCtrl::AsEntered(const wxString& shown) const {
    // Newest first: a text admitted again (more typed into it) holds the older admission.
    wxString text = shown;
    for (auto it = m_admitted.rbegin(); it != m_admitted.rend(); ++it) {
        // Each admission gives back one occurrence. Say "abcd" was admitted as "ab", then "abxyz"
        // as "abx": newest first, "abx" becomes "abxyz" and then "abcdxyz". Oldest first would
        // make it "abcdx", where "abx" is no longer found and "yz" is lost.
        const size_t at = text.find(it->first);
        if (at != wxString::npos) text.replace(at, it->first.length(), it->second);
    }
    return text;
}

void wxKespRichTextCtrl::Copy() {
    const wxString selected = GetStringSelection();
    if (glyphpad::IsShapeable(selected)) {
        wxRichTextCtrl::Copy();
        return;
    }
    wxClipboardLocker locker;
    // The clipboard takes ownership of the data object. Styles and pictures of the selection are
    // not copied on this path.
    if (!!locker) wxTheClipboard->SetData(new wxTextDataObject(glyphpad::ShapeableText(selected)));
}

void wxKespRichTextCtrl::Clear() {
    // Admissions of the old text must not be matched against text written later.
    m_admitted.clear();
    wxRichTextCtrl::Clear();
}

void wxKespRichTextCtrl::DoLayoutBuffer(wxRichTextBuffer& buffer, wxDC& dc, wxRichTextDrawingContext& context,
                                        const wxRect& rect, const wxRect& parentRect, int flags) {
    // Must come before any measuring, as the layout below hands the text to the shaper.
    AdmitBufferText(buffer);
    // A window not yet realised has nothing to draw on: measure the usual way.
    std::unique_ptr<wxGraphicsContext> graphics(GTKGetDrawingWindow() ? wxGraphicsContext::Create(this) : nullptr);
    if (!graphics) {
        wxRichTextCtrl::DoLayoutBuffer(buffer, dc, context, rect, parentRect, flags);
        return;
    }
    // The graphics context measures text as the window's DC does; its
    // resolution comes from GetDPI, asked of the server once here.
    m_layoutDpi = wxRichTextCtrl::GetDPI();
    TextMeasureDC measure(graphics.release());
    // Font and scale are carried over from the DC that wx prepared, so that sizes come out as they
    // would on it.
    measure.SetFont(dc.GetFont());
    double scaleX = 1, scaleY = 1;
    dc.GetUserScale(&scaleX, &scaleY);
    measure.SetUserScale(scaleX, scaleY);
    wxRichTextCtrl::DoLayoutBuffer(buffer, measure, context, rect, parentRect, flags);
    // Back to zero, which GetDPI takes as no layout running, so a later change of resolution is
    // noticed.
    m_layoutDpi = wxSize();
}

wxSize wxKespRichTextCtrl::GetDPI() const {
    return m_layoutDpi.x > 0 ? m_layoutDpi : wxRichTextCtrl::GetDPI();
}

bool wxKespRichTextCtrl::IsEndInView() const {
    int unitX = 0, unitY = 0;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    // The scroll unit can be zero when the control does not scroll. With a unit of 10, a view
    // starting at row 30 and 200 pixels high reaches 500, so a text 510 high still counts as in
    // view and one of 511 does not.
    unitY = std::max(unitY, 1);
    return GetViewStart().y * unitY + GetClientSize().y + unitY >= GetVirtualSize().y;
}

void wxKespRichTextCtrl::SetupScrollbars(bool atTop, bool fromOnPaint) {
    // Every layout ends here, the control's own ones (a paint of text laid
    // out anew) as well as those asked for.
    const int before = GetVirtualSize().y;
    // Height and view are both taken before wx sets the new virtual size; afterwards a text that
    // grew would look as if its end had been out of view.
    const bool endWasInView = IsEndInView();
    wxRichTextCtrl::SetupScrollbars(atTop, fromOnPaint);
    if (!m_grown || GetVirtualSize().y <= before) return;
    if (!fromOnPaint) {
        m_grown(endWasInView);
        return;
    }
    // The paint draws at the view it began with: moved after it.
    const wxPoint view = GetViewStart();
    CallAfter([this, view, endWasInView] {
        if (m_grown && GetViewStart() == view) m_grown(endWasInView);
    });
}

void wxKespRichTextCtrl::NoteAnimated() {
    // Starting a running timer would begin its period anew, and frequent calls could hold the next
    // tick off.
    if (!m_animationTimer.IsRunning()) m_animationTimer.Start(kAnimationTickMs);
}

// One at a time per control: a second would replace the first one's budget, and its end would
// leave both without. The control must outlive it.
wxKespRichTextCtrl::MessagePictures::MessagePictures(wxKespRichTextCtrl& control) : m_control(control) {
    m_control.m_messageBudget =
        std::make_unique<glyphpad::PictureBudget>(glyphpad::kMaxMessageWork, glyphpad::kMaxMessageKeptBytes);
}

wxKespRichTextCtrl::MessagePictures::~MessagePictures() {
    m_control.m_messageBudget.reset();
}

// Tries the window's limit, then the message's, then that of all windows, and enters the picture
// in the window's count only once all three agree.
bool wxKespRichTextCtrl::AdmitPicture(const std::string& key, const glyphpad::PictureCost& cost,
                                      const std::shared_ptr<const glyphpad::DecodedPicture>& decoded) {
    auto known = m_windowPictures.find(key);
    if (known != m_windowPictures.end()) {
        // A picture the window shows or decodes already costs nothing more.
        if (known->second.pending || !known->second.picture.expired()) return true;
        m_windowBytes -= known->second.bytes;
        m_windowPictures.erase(known);
    }
    // The running count errs high (pictures no longer shown): counted exactly
    // only when it would refuse, not at each of a message's pictures.
    if (m_windowBytes + cost.keptBytes > glyphpad::kMaxWindowKeptBytes) SweepWindowPictures();
    if (m_windowBytes + cost.keptBytes > glyphpad::kMaxWindowKeptBytes) return false;
    if (m_messageBudget && !m_messageBudget->Charge(key, cost)) return false;
    // Last, as it is not given back: all windows' pictures together.
    if (!glyphpad::PictureStore::Get().Admit(key, cost.keptBytes, decoded)) return false;
    WindowPicture& entry = m_windowPictures[key];
    entry.picture = decoded;
    entry.bytes = cost.keptBytes;
    // A picture not yet decoded has an empty weak pointer, which reads as expired; this flag keeps
    // its entry from being dropped until the answer comes.
    entry.pending = !decoded;
    m_windowBytes += entry.bytes;
    return true;
}

void wxKespRichTextCtrl::SweepWindowPictures() {
    m_windowBytes = 0;
    for (auto it = m_windowPictures.begin(); it != m_windowPictures.end();) {
        if (!it->second.pending && it->second.picture.expired()) {
            it = m_windowPictures.erase(it);
            continue;
        }
        m_windowBytes += it->second.bytes;
        ++it;
    }
}

// Sets `font` on `dc` only when it has to measure, so a caller that goes on to draw must set the
// font itself.
wxSize wxKespRichTextCtrl::TextExtent(wxDC& dc, const wxFont& font, const wxString& text) {
    constexpr size_t kMaxExtents = 256;  // placeholders name sizes: a hostile window has many
    std::pair<wxString, wxString> key(text, font.GetNativeFontInfoDesc());
    auto found = m_extents.find(key);
    if (found != m_extents.end()) return found->second;
    if (m_extents.size() >= kMaxExtents) m_extents.clear();
    dc.SetFont(font);
    const wxSize extent = dc.GetTextExtent(text);
    m_extents.emplace(std::move(key), extent);
    return extent;
}

void wxKespRichTextCtrl::DecodePicture(const std::string& key, std::string bytes) {
    // A second request for a key under way needs no decode of its own: the outcome reaches every
    // object awaiting that key.
    if (!m_decoding.insert(key).second) return;
    glyphpad::PictureStore::Get().Decode(key, std::move(bytes), m_life,
                                         [this, key](const glyphpad::DecodeOutcome& outcome) {
                                             OnPictureDecoded(key, outcome);
                                         });
}

void wxKespRichTextCtrl::DecodePictureFile(const std::string& key, const wxString& path, size_t bytes) {
    // Shares its set with DecodePicture, so a key is decoded once whether it came as bytes or as a
    // file.
    if (!m_decoding.insert(key).second) return;
    glyphpad::PictureStore::Get().DecodeFile(key, path, bytes, m_life,
                                             [this, key](const glyphpad::DecodeOutcome& outcome) {
                                                 OnPictureDecoded(key, outcome);
                                             });
}

void wxKespRichTextCtrl::ProbePicture(const std::string& key, const wxString& path) {
    if (!m_probing.insert(key).second) return;
    glyphpad::PictureStore::Get().Probe(key, path, m_life, [this, key](const glyphpad::PictureStore::Probed& probed) {
        OnPictureProbed(key, probed);
    });
}

void wxKespRichTextCtrl::OnPictureProbed(const std::string& key, const glyphpad::PictureStore::Probed& probed) {
    m_probing.erase(key);
    bool resized = false;
    ForEachAnimation([&](wxKespRichTextAnimation& animation) {
        // Objects may have been given another picture since the request, so the key is compared as
        // well.
        if (!animation.IsProbing() || animation.GetKey() != key) return;
        animation.SetProbed(probed);
        // Now an empty frame of the picture's size, the picture or a placeholder line.
        resized = true;
        GetBuffer().Invalidate(animation.GetRange());
    });
    QueueRefresh(resized);
}

void wxKespRichTextCtrl::OnPictureDecoded(const std::string& key, const glyphpad::DecodeOutcome& outcome) {
    m_decoding.erase(key);
    auto entry = m_windowPictures.find(key);
    if (entry != m_windowPictures.end()) {
        entry->second.pending = false;
        entry->second.picture = outcome.picture;
        // The cost charged at admission gives way to the real size: admitted at 400 and decoded to
        // 300, the picture lowers the count by 100. A failed one counts nothing, and its entry
        // goes at the next sweep or admission of its key.
        m_windowBytes -= entry->second.bytes;
        entry->second.bytes = outcome.picture ? outcome.picture->Bytes() : 0;
        m_windowBytes += entry->second.bytes;
    }
    // Read before the outcome is stored: only the first of a batch queues the pass that shows them
    // all.
    const bool first = m_decoded.empty();
    m_decoded[key] = outcome;
    if (first) CallAfter([this] { ShowDecodedPictures(); });
}

void wxKespRichTextCtrl::ShowDecodedPictures() {
    std::map<std::string, glyphpad::DecodeOutcome> decoded;
    // Emptied before the walk, so an outcome that arrives later finds the map empty and queues a
    // pass of its own.
    decoded.swap(m_decoded);
    bool animated = false, resized = false;
    ForEachAnimation([&](wxKespRichTextAnimation& animation) {
        if (!animation.IsPending() || animation.IsProbing()) return;
        const auto found = decoded.find(animation.GetKey());
        if (found == decoded.end()) return;
        const glyphpad::DecodeOutcome& outcome = found->second;
        const wxSize before = animation.GetCachedSize();
        animation.SetDecoded(outcome);
        animated |= animation.GetFrameCount() > 1;
        // The empty frame had the picture's size: only a line or a failure lays out again.
        if (!outcome.picture || outcome.picture->Size() != before) {
            resized = true;
            GetBuffer().Invalidate(animation.GetRange());
        }
    });
    if (animated) NoteAnimated();
    QueueRefresh(resized);
}

void wxKespRichTextCtrl::QueueLayout() {
    GetBuffer().Invalidate(wxRICHTEXT_ALL);
    QueueRefresh(true);
}

void wxKespRichTextCtrl::QueueRefresh(bool resized) {
    // Noted even when a pass is queued already, so that a mere repaint asked for first still lays
    // out if a later request needs it.
    m_layoutResized |= resized;
    if (m_layoutQueued) return;
    m_layoutQueued = true;
    // One layout and one paint for the pictures that arrive together.
    CallAfter([this] {
        m_layoutQueued = false;
        if (m_layoutResized) LayoutContent();
        m_layoutResized = false;
        Refresh(false);
    });
}

void wxKespRichTextCtrl::OnAnimationTick(wxTimerEvent&) {
    bool playing = false, changed = false;
    ForEachAnimation([&](wxKespRichTextAnimation& animation) {
        // Still pictures and those awaiting decoding do not keep the timer alive. It stops at the
        // first tick that finds nothing to play, and NoteAnimated starts it again.
        if (animation.GetFrameCount() < 2) return;
        playing = true;
        changed |= animation.Advance(kAnimationTickMs);
    });
    if (!playing) m_animationTimer.Stop();
    if (changed) Refresh(false);
}

bool wxKespRichTextCtrl::OnCustomContextMenu(wxMenu* menu, wxWindow* window) {
    return window->PopupMenu(menu);
}

// The point is not used: the menu pops up at the mouse pointer. Going through OnCustomContextMenu
// lets a subclass put its own menu in place of `menu`, though it is not asked when that is null.
bool wxKespRichTextCtrl::ShowContextMenu(wxMenu* menu, const wxPoint&, bool) {
    if (!menu) return false;
    return OnCustomContextMenu(menu, this);
}
