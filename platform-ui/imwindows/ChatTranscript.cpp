#include "ChatTranscript.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/textfile.h>

#include "BoundedTextView.h"
#include "DaxRichText.h"
#include "PeerTextBounds.h"
#include "RichLineExtension.h"
#include "ShownLine.h"
#include "TranscriptFollower.h"

namespace {
size_t CharsOf(const ChatLine& line) {
    return line.text.length() + line.extension.length();
}

size_t ParagraphCount(wxRichTextCtrl& transcript) {
    return transcript.GetBuffer().GetChildCount();
}

}  // namespace

namespace {
/// Characters of a writer's name in a line's header, as in the history window.
constexpr size_t kShownNameChars = 64;
}  // namespace

wxString HeaderOf(const ChatLine& line) {
    // A room's speaker is a nick its occupant chose: one short, shapeable line.
    const wxString who = glyphpad::OneLineText(line.senderName.empty() ? line.sender : line.senderName, kShownNameChars);
    // The clock part of a "YYYY-MM-DD HH:MM:SS" time, the whole text otherwise.
    return who + "  " + (line.time.length() == 19 ? line.time.Mid(11) : line.time);
}

void WriteAtEnd(wxRichTextCtrl& transcript, const wxString& text) {
    transcript.SetInsertionPointEnd();
    transcript.SetDefaultStyle(wxRichTextAttr());
    transcript.WriteText(text);
}

ChatTranscript::ChatTranscript(wxRichTextCtrl& transcript, TranscriptFollower& follower, RichWriter writeRich)
    : m_transcript(transcript), m_follower(follower), m_writeRich(std::move(writeRich)) {}

ChatTranscript::PlainShape ChatTranscript::PlainText(const ChatLine& line) {
    // Only the first lines and characters are laid out: a paragraph, a line
    // end and a long cluster each cost the layout, whatever their bytes.
    const glyphpad::ShownText shown = glyphpad::BoundShownText(line.text);
    PlainShape shape;
    // Line ends as the control makes paragraphs of them, so that they can be
    // counted. One unbroken run is measured whole at every layout, at a cost
    // that grows faster than its length: it is broken as a notice window's is.
    const wxString body = glyphpad::BreakLongRuns(shown.text, BoundedTextView::kRunChars);
    wxString text = HeaderOf(line) + "\n" + body + "\n";
    if (line.richLeftOut > 0)
        text += wxString::Format(_("(Its formatting and pictures, %zu characters, are too long to show.)"),
                                 line.richLeftOut) + "\n";
    shape.text = wxTextFile::Translate(text, wxTextFileType_Unix);
    if (shown.IsCut()) shape.more = glyphpad::MoreLabel(shown);
    return shape;
}

void ChatTranscript::WriteMoreLink(const wxString& label) {
    m_transcript.SetInsertionPointEnd();
    m_transcript.SetDefaultStyle(wxRichTextAttr());
    wxRichTextAttr link;
    link.SetTextColour(wxColour(0, 0, 238));
    link.SetFontUnderlined(true);
    link.SetURL(glyphpad::WholeTextUrl());
    m_transcript.BeginStyle(link);
    m_transcript.WriteText(label);
    m_transcript.EndStyle();
    WriteAtEnd(m_transcript, "\n");
}

const ChatLine* ChatTranscript::LineAt(long position) const {
    if (!m_paragraphsKnown) return nullptr;
    const wxRichTextBuffer& buffer = m_transcript.GetBuffer();
    wxRichTextParagraph* at = buffer.GetParagraphAtPosition(position);
    if (!at) return nullptr;
    const int index = buffer.GetChildren().IndexOf(at);
    if (index < 0) return nullptr;
    size_t paragraph = 0;
    for (size_t i = 0; i < m_written && i < m_paragraphs.size(); ++i) {
        paragraph += m_paragraphs[i];
        if (static_cast<size_t>(index) < paragraph) return &m_lines[i];
    }
    return nullptr;
}

bool ChatTranscript::IsRich(const ChatLine& line) const {
    if (line.extension.empty()) return false;
    const wxString messageXml = richline::MessageXmlOf(line.extension);
    return !messageXml.empty() && DaxRichText::IsAcceptableMessage(messageXml);
}

size_t ChatTranscript::FirstWithinBounds(size_t from) const {
    size_t chars = 0;
    size_t first = m_lines.size();
    while (first > from) {
        const size_t next = chars + CharsOf(m_lines[first - 1]);
        const bool any = first < m_lines.size();
        if (any && (next > kMaxChars || m_lines.size() - first >= kMaxLines)) break;
        chars = next;
        --first;
    }
    return first;
}

bool ChatTranscript::Add(const ChatLine& line) {
    if (m_newerInRecords) return false;  // read forward from the records once the reader gets there
    m_lines.push_back(line);
    // The lines waiting to be written are bounded: the oldest beyond wait in the records only.
    const size_t waitingFrom = std::max(m_written, m_forReader);
    const size_t first = FirstWithinBounds(waitingFrom);
    if (first == waitingFrom) return true;
    if (m_recordsKept && waitingFrom > 0 && m_transcript.IsShownOnScreen() && !m_follower.IsAtEnd()) {
        // A reader further up would find a gap below: the lines waiting go
        // instead, and come back from the records as the reader goes forward.
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(waitingFrom), m_lines.end());
        m_newerInRecords = true;
        m_gap = false;
        return false;
    }
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(waitingFrom),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(first));
    if (waitingFrom > 0) m_gap = true;
    return true;
}

bool ChatTranscript::MarkDelivered(const wxString& id) {
    if (id.empty()) return false;
    for (size_t i = m_lines.size(); i-- > 0;) {
        if (m_lines[i].sendingId != id) continue;
        m_lines[i].sendingId.clear();
        if (i < m_written) ShowHeaderLook(i);
        return true;
    }
    return false;
}

void ChatTranscript::ShowHeaderLook(size_t line) {
    if (!m_paragraphsKnown || line >= m_paragraphs.size() || m_paragraphs[line] == 0) return;
    size_t first = 0;
    for (size_t i = 0; i < line; ++i) first += m_paragraphs[i];
    wxRichTextBuffer& buffer = m_transcript.GetBuffer();
    if (first >= buffer.GetChildCount()) return;
    const wxRichTextRange range = buffer.GetChild(first)->GetRange();
    wxRichTextAttr look;
    const bool sending = !m_lines[line].sendingId.empty();
    look.SetTextColour(sending ? wxColour(128, 128, 128) : m_transcript.GetForegroundColour());
    look.SetFontStyle(sending ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
    m_transcript.SetStyle(range.GetStart(), range.GetEnd(), look);
}

bool ChatTranscript::AddNotice(const ChatLine& line, int64_t afterRecord) {
    return Add(m_notices.Keep(line, afterRecord));
}

namespace {
/// The first and last record of `lines` (0 when none: notices, lines not stored).
int64_t FirstRecordOf(const std::vector<ChatLine>& lines) {
    for (const ChatLine& line : lines)
        if (line.recordId > 0) return line.recordId;
    return 0;
}
int64_t LastRecordOf(const std::vector<ChatLine>& lines) {
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->recordId > 0) return line->recordId;
    return 0;
}
}  // namespace

size_t ChatTranscript::CharsHeld(size_t from, size_t to) const {
    size_t chars = 0;
    for (size_t i = from; i < to && i < m_lines.size(); ++i) chars += CharsOf(m_lines[i]);
    return chars;
}

void ChatTranscript::ClearTranscript() {
    // The emptied control keeps the style new text takes in its first
    // paragraph: a link's, were the caret left in one.
    m_transcript.SetDefaultStyle(wxRichTextAttr());
    m_transcript.Clear();
    m_written = 0;
    m_partChars = 0;
    m_paragraphs.clear();
    m_paragraphsKnown = true;
}

size_t ChatTranscript::DropWritten(size_t count) {
    if (count == 0) return 0;
    size_t cost = 0;
    if (count >= m_written || !m_paragraphsKnown) {
        ClearTranscript();
    } else {
        size_t paragraphs = 0;
        for (size_t i = 0; i < count; ++i) paragraphs += m_paragraphs[i];
        wxRichTextBuffer& buffer = m_transcript.GetBuffer();
        if (paragraphs < buffer.GetChildCount()) {
            // Up to where the first kept line starts: the control takes the range's end as past it.
            const long keptStart = buffer.GetChild(paragraphs)->GetRange().GetStart();
            m_transcript.Delete(wxRichTextRange(0, keptStart));
            cost = static_cast<size_t>(keptStart);
            m_paragraphs.erase(m_paragraphs.begin(), m_paragraphs.begin() + static_cast<std::ptrdiff_t>(count));
            m_written -= count;
        } else {
            ClearTranscript();
        }
    }
    m_lines.erase(m_lines.begin(), m_lines.begin() + static_cast<std::ptrdiff_t>(count));
    m_forReader = m_forReader > count ? m_forReader - count : 0;
    return cost;
}

bool ChatTranscript::WriteTurn(bool toEnd) {
    m_follower.BeforeWrite(m_written < m_forReader);
    const bool following = toEnd || (m_follower.WasAtEnd() && !m_newerInRecords);
    m_transcript.Freeze();
    size_t budget = kTurnChars;
    if (following) {
        // The reader is at the end: the oldest lines beyond the bounds go, and
        // with a gap all those written (the ones after the gap are newer).
        // Taking lines out costs a turn's work as writing them does.
        const size_t cost = DropWritten(m_gap ? m_written : FirstWithinBounds(0));
        budget -= std::min(budget, cost);
        m_gap = false;
        m_forReader = 0;
    }
    const size_t firstThisTurn = m_written;
    size_t heldChars = 0;
    for (size_t i = 0; i < m_written; ++i) heldChars += CharsOf(m_lines[i]);
    m_held = false;
    wxString plain;  // plain text in a row goes in as one write: each write seeks the caret anew
    auto writePlain = [&] {
        if (plain.empty()) return;
        WriteAtEnd(m_transcript, plain);
        plain.clear();
    };
    while (budget > 0) {
        const bool continuing = m_partChars > 0;
        if (!continuing && m_written == m_lines.size()) break;
        const ChatLine& line = m_lines[continuing ? m_written - 1 : m_written];
        if (!continuing && !following && m_written >= m_forReader &&
            (m_gap || heldChars + CharsOf(line) > kMaxChars || m_written >= 2 * kMaxLines)) {
            // Written, it would push the reader's lines out: it waits till the reader is back at the end.
            m_held = true;
            break;
        }
        if (!continuing && IsRich(line)) {
            writePlain();
            const size_t before = ParagraphCount(m_transcript);
            m_writeRich(line);
            m_paragraphs.push_back(ParagraphCount(m_transcript) - before);
            ++m_written;
            heldChars += CharsOf(line);
            budget -= std::min(budget, std::max(kLineChars, CharsOf(line)));
            continue;
        }
        const PlainShape shape = PlainText(line);
        const wxString& text = shape.text;
        size_t take = text.length() - m_partChars;
        if (take > budget) {
            // Whole paragraphs only, at least one: the rest of the line goes in next turn.
            size_t lastEnd = text.rfind('\n', m_partChars + budget - 1);
            if (lastEnd == wxString::npos || lastEnd < m_partChars) lastEnd = text.find('\n', m_partChars);
            take = lastEnd + 1 - m_partChars;
        }
        const wxString piece = text.Mid(m_partChars, take);
        size_t paragraphs = static_cast<size_t>(piece.Freq('\n'));
        plain += piece;
        const bool lastPiece = m_partChars + take >= text.length();
        if (lastPiece && !shape.more.empty()) {
            // The link to the whole text: a paragraph of its own, after the text shown.
            writePlain();
            WriteMoreLink(shape.more);
            ++paragraphs;
        }
        if (continuing) {
            m_paragraphs.back() += paragraphs;
        } else {
            m_paragraphs.push_back(paragraphs);
            ++m_written;
            heldChars += CharsOf(line);
        }
        m_partChars = m_partChars + take < text.length() ? m_partChars + take : 0;
        // What the turn paid: the text laid out, and an extension read that turned out no rich text.
        const size_t read = continuing ? 0 : line.extension.length();
        budget -= std::min(budget, continuing ? take : std::max(kLineChars, take + read));
    }
    writePlain();
    if (m_paragraphsKnown) {
        size_t paragraphs = 1;  // the empty one after the last line end
        for (size_t count : m_paragraphs) paragraphs += count;
        if (paragraphs != ParagraphCount(m_transcript)) {
            wxLogDebug("chat transcript: %zu paragraphs counted, %zu made", paragraphs, ParagraphCount(m_transcript));
            m_paragraphsKnown = false;  // lines leave it by writing it anew
        }
    }
    // Own lines the server has not confirmed yet look pending.
    for (size_t i = firstThisTurn; i < m_written; ++i)
        if (!m_lines[i].sendingId.empty()) ShowHeaderLook(i);
    m_transcript.Thaw();
    m_follower.AfterWrite(toEnd);
    if (following)
        m_place.reset();
    else if (m_place && RestorePlace(*m_place))
        m_place.reset();
    return !m_held && HasWaiting();
}

void ChatTranscript::WriteAll(bool toEnd) {
    while (WriteTurn(toEnd)) {
    }
}

size_t ChatTranscript::Prepend(std::vector<ChatLine> earlier, bool fromStart) {
    // The notices of that place go in with the page: after its first record
    // (from the conversation's start for its first page), before the first held.
    const int64_t firstEarlier = FirstRecordOf(earlier);
    const int64_t firstHeld = FirstRecordOf(m_lines);
    m_notices.PlaceInto(earlier, fromStart || firstEarlier == 0 ? -KeptNotices::kNoBound : firstEarlier,
                        firstHeld > 0 ? firstHeld : KeptNotices::kNoBound, m_lines);
    if (earlier.empty()) return 0;
    const std::optional<Place> place = PlaceInView();
    const size_t added = earlier.size();
    // The lines the reader had and the page before them are written anew from the top.
    const size_t forReader = added + m_written;
    earlier.insert(earlier.end(), std::make_move_iterator(m_lines.begin()), std::make_move_iterator(m_lines.end()));
    m_lines.swap(earlier);
    // Beyond the bounds the newest leave, those waiting first (all of them
    // after a gap); the line the reader had stays.
    size_t keep = m_gap ? std::min(forReader, m_lines.size()) : m_lines.size();
    size_t chars = CharsHeld(0, keep);
    while (keep > added + 1 && (keep > kReadLines || chars > kMaxChars)) chars -= CharsOf(m_lines[--keep]);
    if (keep < m_lines.size()) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(keep), m_lines.end());
        m_newerInRecords = true;
    }
    m_gap = false;
    m_transcript.Freeze();
    ClearTranscript();
    m_transcript.Thaw();
    m_forReader = std::min(forReader, m_lines.size());
    if (place) m_place = Place{place->line + added, place->offset};
    return added;
}

void ChatTranscript::AppendLater(std::vector<ChatLine> later, bool newerInRecords) {
    // The notices after the last record held up to the page's last (all
    // the rest when the page ends the conversation) go in with it.
    const int64_t lastHeld = LastRecordOf(m_lines);
    const int64_t lastLater = LastRecordOf(later);
    m_notices.PlaceInto(later, lastHeld > 0 ? lastHeld : -KeptNotices::kNoBound,
                        newerInRecords && lastLater > 0 ? lastLater + 1 : KeptNotices::kNoBound, m_lines);
    const std::optional<Place> place = PlaceInView();
    size_t chars = CharsHeld(0, m_lines.size());
    for (const ChatLine& line : later) chars += CharsOf(line);
    // Beyond the bounds the oldest leave, never the line the reader is on.
    const size_t total = m_lines.size() + later.size();
    const size_t most = place ? place->line : m_lines.size();
    size_t drop = 0;
    while (drop < most && (total - drop > kReadLines || chars > kMaxChars)) chars -= CharsOf(m_lines[drop++]);
    m_transcript.Freeze();
    DropWritten(drop);
    m_transcript.Thaw();
    m_lines.insert(m_lines.end(), std::make_move_iterator(later.begin()), std::make_move_iterator(later.end()));
    m_forReader = m_lines.size();
    m_newerInRecords = newerInRecords;
    m_place.reset();
    if (!place) return;
    const Place kept{place->line - drop, place->offset};
    if (!RestorePlace(kept)) m_place = kept;
}

void ChatTranscript::Replace(std::vector<ChatLine> lines, bool newerInRecords, bool fromStart) {
    const int64_t first = FirstRecordOf(lines);
    const int64_t last = LastRecordOf(lines);
    m_notices.PlaceInto(lines, fromStart || first == 0 ? -KeptNotices::kNoBound : first,
                        newerInRecords && last > 0 ? last + 1 : KeptNotices::kNoBound, {});
    m_lines.swap(lines);
    m_transcript.Freeze();
    ClearTranscript();
    m_transcript.Thaw();
    m_forReader = m_lines.size();
    m_gap = false;
    m_held = false;
    m_newerInRecords = newerInRecords;
    m_place = Place{};
}

namespace {
int ScrollUnit(const wxRichTextCtrl& transcript) {
    int unitX = 0, unitY = 0;
    transcript.GetScrollPixelsPerUnit(&unitX, &unitY);
    return std::max(unitY, 1);
}
}  // namespace

int ChatTranscript::TopOf(size_t line) const {
    size_t paragraph = 0;
    for (size_t i = 0; i < line && i < m_paragraphs.size(); ++i) paragraph += m_paragraphs[i];
    const wxRichTextBuffer& buffer = m_transcript.GetBuffer();
    if (paragraph >= buffer.GetChildCount()) return m_transcript.GetVirtualSize().y;
    return buffer.GetChild(paragraph)->GetPosition().y;
}

std::optional<ChatTranscript::Place> ChatTranscript::PlaceInView() const {
    const std::pair<size_t, size_t> inView = LinesInView();
    if (inView.first == inView.second) return std::nullopt;
    const int top = m_transcript.GetViewStart().y * ScrollUnit(m_transcript);
    return Place{inView.first, top - TopOf(inView.first)};
}

std::pair<size_t, size_t> ChatTranscript::LinesInView() const {
    if (!m_paragraphsKnown || m_written == 0) return {0, 0};
    // Positions are those of the last layout: a long text may not be laid out whole yet.
    m_transcript.LayoutContent();
    const int top = m_transcript.GetViewStart().y * ScrollUnit(m_transcript);
    const int bottom = top + m_transcript.GetClientSize().y;
    const wxRichTextBuffer& buffer = m_transcript.GetBuffer();
    const size_t count = buffer.GetChildCount();
    const int end = m_transcript.GetVirtualSize().y;
    auto topOf = [&](size_t paragraph) { return paragraph < count ? buffer.GetChild(paragraph)->GetPosition().y : end; };
    size_t first = m_written;
    size_t last = 0;
    size_t paragraph = 0;
    for (size_t i = 0; i < m_written && i < m_paragraphs.size(); ++i) {
        const int lineTop = topOf(paragraph);
        paragraph += m_paragraphs[i];
        if (topOf(paragraph) > top && lineTop < bottom) {
            first = std::min(first, i);
            last = i + 1;
        }
    }
    if (first >= last) return {0, 0};
    return {first, last};
}

bool ChatTranscript::RestorePlace(const Place& place) {
    if (!m_paragraphsKnown || place.line >= m_written) return false;
    m_transcript.LayoutContent();
    // A view from above the line's top (its margin) starts at the line, no
    // part of the one before showing; one from within it keeps the line at the top.
    const int unit = ScrollUnit(m_transcript);
    const int top = TopOf(place.line);
    m_transcript.Scroll(-1, place.offset <= 0 ? (top + unit - 1) / unit : (top + place.offset) / unit);
    return true;
}
