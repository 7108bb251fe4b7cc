#pragma once
// The lines a chat window holds and their writing into its transcript, both
// bounded whatever the peers send.
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "ChatLine.h"
#include "KeptNotices.h"

class TranscriptFollower;
class wxRichTextCtrl;

/// The header a line shows above its text: writer and clock time.
wxString HeaderOf(const ChatLine& line);

/// Writes `text` at the end of `transcript` in the control's basic style.
/// The control gives new text the style at the caret, and a click leaves the
/// caret in a link: without this, what follows a clicked link is a link too.
void WriteAtEnd(wxRichTextCtrl& transcript, const wxString& text);

/// Holds a window's newest lines (at most kMaxLines and kMaxChars, at least
/// the newest line; older ones stay in the message records) and writes them
/// at the end of its transcript a turn at a time, at most kTurnChars a turn,
/// of each line only its first lines and characters (glyphpad::BoundShownText,
/// then a link to the whole text): laying out text costs by the paragraph,
/// line end and cluster, and a turn must leave the window answering.
///
/// A reader at the end follows: the oldest lines beyond the bounds leave the
/// transcript. A reader further up keeps the place: the lines written stay,
/// and new ones are written below as long as the transcript stays within the
/// bounds; beyond, they wait (the newest within the bounds) until the reader
/// is back at the end; past kMaxLines waiting, they go (they are in the
/// records) and the window is a view over older lines.
///
/// Reading back and forth slides that view over the records: lines read
/// back go in above, and the newest beyond kReadLines or kMaxChars leave
/// (HasNewerInRecords); lines read forward go in below and the oldest
/// beyond leave. Either way the view stays on the line the reader had.
class ChatTranscript {
public:
    static constexpr size_t kMaxLines = 100;
    /// Most lines held while the user reads back and forth.
    static constexpr size_t kReadLines = 2 * kMaxLines;
    static constexpr size_t kMaxChars = size_t(256) << 10;
    static constexpr size_t kTurnChars = size_t(16) << 10;
    /// The least a line takes of a turn's kTurnChars: a short line is laid
    /// out as one or more whole paragraphs (its header, its text) however
    /// few its characters, and a flood of them cost 100 ms a turn.
    static constexpr size_t kLineChars = 512;
    /// Writes a line with our rich text at the transcript's end.
    using RichWriter = std::function<void(const ChatLine&)>;

    /// The control and the follower belong to the window, which outlives this.
    ChatTranscript(wxRichTextCtrl& transcript, TranscriptFollower& follower, RichWriter writeRich);

    const std::vector<ChatLine>& Lines() const { return m_lines; }
    /// The newest line (the window notes its record), null when none.
    ChatLine* Newest() { return m_lines.empty() ? nullptr : &m_lines.back(); }
    /// A new line, to be written; the lines waiting are kept within the
    /// bounds. False when it is not held: the window shows older lines and
    /// the new one is read forward from the records.
    bool Add(const ChatLine& line);
    /// A notice (no record) that came after the record `afterRecord`: added
    /// as a line, and kept to go in again where the records around it are read.
    bool AddNotice(const ChatLine& line, int64_t afterRecord);
    /// The server has the own line `id`: it no longer looks pending. False
    /// when no line held is on its way under that id.
    bool MarkDelivered(const wxString& id);
    /// Whether the lines are kept in the records (history on): only then may
    /// lines below a reader wait there instead of in the window.
    void SetRecordsKept(bool kept) { m_recordsKept = kept; }
    /// Whether the records hold lines newer than the newest held (the user read back).
    bool HasNewerInRecords() const { return m_newerInRecords; }
    /// Whether lines read back or forth wait to be written.
    bool IsWritingForReader() const { return m_written < m_forReader; }
    /// Whether lines (or the rest of one) wait to be written.
    bool HasWaiting() const { return m_written < m_lines.size() || m_partChars > 0; }
    /// Whether the last turn left lines waiting for the reader to come back to the end.
    bool IsHeld() const { return m_held; }
    /// Writes one turn's worth; `toEnd` takes the view to the end as a
    /// following reader's. True when more waits that the next turn writes.
    bool WriteTurn(bool toEnd);
    /// Writes turn after turn until nothing waits that would be written.
    void WriteAll(bool toEnd);
    /// The user reads back: `earlier` (older than every line held) goes
    /// before the lines held, and the transcript is written anew from its
    /// top; those lines are written whatever the reader's place. The newest
    /// beyond kReadLines and kMaxChars leave; the view stays on its line.
    /// `fromStart`: the page begins the conversation. The lines put in
    /// (notices of that place among them).
    size_t Prepend(std::vector<ChatLine> earlier, bool fromStart);
    /// The user reads forward: `later` (the records after the newest line
    /// held) goes in below and the oldest beyond the bounds leave; the view
    /// stays on its line. `newerInRecords`: more follow in the records.
    void AppendLater(std::vector<ChatLine> later, bool newerInRecords);
    /// The window holds `lines` instead (the conversation's first or last
    /// page), written anew from the top. `fromStart`: they begin the conversation.
    void Replace(std::vector<ChatLine> lines, bool newerInRecords, bool fromStart);

    /// A held line written and how far (in pixels) the view's top is below its top.
    struct Place {
        size_t line = 0;
        int offset = 0;
    };
    /// The line at the view's top; none before anything is written.
    std::optional<Place> PlaceInView() const;
    /// Brings written line `line` to the view's top; false when it is not written.
    bool ShowLineAtTop(size_t line) { return RestorePlace(Place{line, 0}); }
    /// The written lines at least partly in view: first and one past the last.
    std::pair<size_t, size_t> LinesInView() const;

    /// The written line at transcript position `position` (the link to a
    /// cut line's whole text is in its line), null when none.
    const ChatLine* LineAt(long position) const;

private:
    /// Gives written line `line`'s header the look of its state: greyed
    /// while the server has not confirmed it, plain once it has.
    void ShowHeaderLook(size_t line);
    /// What a plain line shows: its header and first lines and characters
    /// (glyphpad::BoundShownText), and when cut the label of the link to the rest.
    struct PlainShape {
        wxString text;
        wxString more;
    };
    static PlainShape PlainText(const ChatLine& line);
    void WriteMoreLink(const wxString& label);
    bool IsRich(const ChatLine& line) const;
    /// The first of the newest lines from `from` on within the bounds.
    size_t FirstWithinBounds(size_t from) const;
    /// Takes the first `count` lines out of the window and the transcript;
    /// the characters the transcript laid out anew for it.
    size_t DropWritten(size_t count);
    /// Empties the transcript; the lines written before wait to be written again.
    void ClearTranscript();
    /// The transcript's pixel row where written line `line` starts.
    int TopOf(size_t line) const;
    /// Brings the view to `place` when its line is written; true then.
    bool RestorePlace(const Place& place);
    size_t CharsHeld(size_t from, size_t to) const;

    wxRichTextCtrl& m_transcript;
    TranscriptFollower& m_follower;
    RichWriter m_writeRich;
    std::vector<ChatLine> m_lines;
    KeptNotices m_notices;
    std::vector<size_t> m_paragraphs;  // the transcript's paragraphs of each line written
    size_t m_written = 0;              // lines from the front in the transcript, the last maybe in part
    size_t m_partChars = 0;            // of the last line written, when only that much of its text is in
    size_t m_forReader = 0;            // lines from the front written whatever the reader's place (read back)
    bool m_gap = false;                // lines between those written and those waiting were dropped
    bool m_held = false;
    bool m_paragraphsKnown = true;     // the counts match the transcript (else it is written anew)
    bool m_newerInRecords = false;     // lines newer than those held are in the records only
    bool m_recordsKept = true;
    std::optional<Place> m_place;      // where the view goes once that line is written
};
