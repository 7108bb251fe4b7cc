#include "ChatTranscript.h"

#include <algorithm>

#include <wx/log.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/textfile.h>

#include "DaxRichText.h"
#include "RichLineExtension.h"
#include "TranscriptFollower.h"

namespace {
size_t CharsOf(const ChatLine& line) {
    return line.text.length() + line.extension.length();
}

size_t ParagraphCount(wxRichTextCtrl& transcript) {
    return transcript.GetBuffer().GetChildCount();
}

/// `text` with a break after every kParagraphChars characters of a longer
/// paragraph, after a blank near there where there is one.
wxString SplitLongParagraphs(const wxString& text, size_t most) {
    wxString out;
    out.reserve(text.length() + text.length() / most + 1);
    size_t start = 0;
    while (start < text.length()) {
        const size_t lineEnd = text.find('\n', start);
        const size_t end = lineEnd == wxString::npos ? text.length() : lineEnd;
        while (end - start > most) {
            size_t cut = start + most;
            const size_t blank = text.find_last_of(" \t", cut - 1);
            if (blank != wxString::npos && blank >= cut - most / 8) cut = blank + 1;
            out.append(text, start, cut - start);
            out += '\n';
            start = cut;
        }
        out.append(text, start, end - start);
        if (lineEnd == wxString::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}
}  // namespace

wxString HeaderOf(const ChatLine& line) {
    const wxString who = line.senderName.empty() ? line.sender : line.senderName;
    // The clock part of a "YYYY-MM-DD HH:MM:SS" time, the whole text otherwise.
    return who + "  " + (line.time.length() == 19 ? line.time.Mid(11) : line.time);
}

ChatTranscript::ChatTranscript(wxRichTextCtrl& transcript, TranscriptFollower& follower, RichWriter writeRich)
    : m_transcript(transcript), m_follower(follower), m_writeRich(std::move(writeRich)) {}

wxString ChatTranscript::PlainText(const ChatLine& line) {
    // Line ends as the control makes paragraphs of them, so that they can be counted.
    return SplitLongParagraphs(wxTextFile::Translate(HeaderOf(line) + "\n" + line.text + "\n", wxTextFileType_Unix),
                               kParagraphChars);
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

void ChatTranscript::Add(const ChatLine& line) {
    m_lines.push_back(line);
    // The lines waiting to be written are bounded: the oldest beyond wait in the records only.
    const size_t waitingFrom = std::max(m_written, m_forReader);
    const size_t first = FirstWithinBounds(waitingFrom);
    if (first == waitingFrom) return;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(waitingFrom),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(first));
    if (waitingFrom > 0) m_gap = true;
}

void ChatTranscript::ClearTranscript() {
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
    const bool following = toEnd || m_follower.WasAtEnd();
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
    size_t heldChars = 0;
    for (size_t i = 0; i < m_written; ++i) heldChars += CharsOf(m_lines[i]);
    m_held = false;
    wxString plain;  // plain text in a row goes in as one write: each write seeks the caret anew
    auto writePlain = [&] {
        if (plain.empty()) return;
        m_transcript.SetInsertionPointEnd();
        m_transcript.WriteText(plain);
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
            budget -= std::min(budget, CharsOf(line));
            continue;
        }
        const wxString text = PlainText(line);
        size_t take = text.length() - m_partChars;
        if (take > budget) {
            // Whole paragraphs only, at least one: the rest of the line goes in next turn.
            size_t lastEnd = text.rfind('\n', m_partChars + budget - 1);
            if (lastEnd == wxString::npos || lastEnd < m_partChars) lastEnd = text.find('\n', m_partChars);
            take = lastEnd + 1 - m_partChars;
        }
        const wxString piece = text.Mid(m_partChars, take);
        const size_t paragraphs = static_cast<size_t>(piece.Freq('\n'));
        plain += piece;
        if (continuing) {
            m_paragraphs.back() += paragraphs;
        } else {
            m_paragraphs.push_back(paragraphs);
            ++m_written;
            heldChars += CharsOf(line);
        }
        m_partChars = m_partChars + take < text.length() ? m_partChars + take : 0;
        budget -= std::min(budget, take);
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
    m_transcript.Thaw();
    m_follower.AfterWrite(toEnd);
    return !m_held && HasWaiting();
}

void ChatTranscript::WriteAll(bool toEnd) {
    while (WriteTurn(toEnd)) {
    }
}

void ChatTranscript::Prepend(std::vector<ChatLine> earlier) {
    if (earlier.empty()) return;
    // The lines the reader had and the page before them are written anew from the top.
    const size_t forReader = earlier.size() + m_written;
    earlier.insert(earlier.end(), std::make_move_iterator(m_lines.begin()), std::make_move_iterator(m_lines.end()));
    m_lines.swap(earlier);
    m_transcript.Freeze();
    ClearTranscript();
    m_transcript.Thaw();
    m_forReader = forReader;
}
