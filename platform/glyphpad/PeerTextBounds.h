#pragma once
// What of a peer's text a window lays out. Laying text out costs by its
// structure, not its bytes: by the paragraph and line end, by the grapheme
// cluster the shaper measures whole at every caret move, by the character.
// Every surface that shows what a colleague or the server wrote takes its
// text through here; the records keep the text whole.
#include <cstddef>

#include <wx/string.h>

namespace glyphpad {

struct ShownTextLimits {
    /// Line ends (paragraphs) laid out.
    size_t lines = 50;
    /// Characters laid out.
    size_t chars = 8 * 1024;
    /// Characters joined to one base character, as in the Stream-Safe Text
    /// Format (at most 30 non-starters in a row); the rest of the cluster is
    /// folded into a visible count.
    size_t marks = 30;
};

/// The text a surface lays out, and how much of the whole it leaves out.
struct ShownText {
    wxString text;
    size_t hiddenLines = 0;  // line ends after the shown part
    size_t hiddenChars = 0;  // characters after the shown part
    bool IsCut() const { return hiddenChars > 0; }
};

/// The first lines and characters of `text` within `limits`, made
/// shapeable (ShapeableText); a direction control shown as its code counts
/// as the characters of its code. Linear in what is shown plus
/// one pass over the rest to count its lines.
ShownText BoundShownText(const wxString& text, const ShownTextLimits& limits = {});

/// Whether `c` is a default-ignorable code point (zero width space, word
/// joiner, soft hyphen, direction marks and controls, variation selectors,
/// tags, ...): the shaper draws nothing for it and looks past it.
bool IsDefaultIgnorable(wxUint32 c);

/// `text` with every grapheme cluster of more than 1 + `marks` characters
/// cut to that many and followed by "<+N marks>": a cluster is shaped whole
/// at every measurement, so a long one costs its length squared, and its
/// hidden characters are shown as counted. A cluster is what Pango breaks,
/// and a run of marks parted only by default-ignorables (other than
/// direction controls, which start a run of their own) stays one cluster:
/// the shaper looks back past the ignorables for each mark's base, so such
/// a run costs as one.
wxString FoldLongClusters(const wxString& text, size_t marks = ShownTextLimits{}.marks);

/// What a shaper is given of a peer's text: long clusters folded
/// (FoldLongClusters) and direction controls balanced and shallow
/// (BalancedBidiControls). Every surface lays a peer's text out through this
/// or through the bounds built on it.
wxString ShapeableText(const wxString& text, size_t marks = ShownTextLimits{}.marks);

/// Whether ShapeableText leaves `text` as it is. Most texts hold no mark,
/// joiner or control and are answered in one look at each character.
bool IsShapeable(const wxString& text);

/// Whether a text put into a field may go to the shaper as it is: no
/// cluster to fold and no direction control nested past the bound
/// (NestsWithinDepth). Unlike IsShapeable it takes controls left open at a
/// paragraph's end (the user may be about to close them; the algorithm
/// closes them itself) and pops with nothing to close (the algorithm ignores
/// them; a long run broken into lines leaves such pops after the break).
bool IsShapeableWhileWritten(const wxString& text);

/// "N more lines" (or "N more characters" when the rest is on the last
/// line shown): the label of what opens the whole text.
wxString MoreLabel(const ShownText& shown);

/// Whether `c` ends a line for a text layout: line feed, carriage return,
/// the rich-text control's line break, and the Unicode line and paragraph
/// separators.
inline bool IsLineEnd(wxUniChar c) {
    const auto v = c.GetValue();
    return v == '\n' || v == '\r' || v == 0x1D || v == 0x2028 || v == 0x2029;
}

/// The address of the link after a cut text ("N more lines"): its window
/// opens the whole text in a WholeTextFrame.
inline const char* WholeTextUrl() { return "talvix:whole-text"; }

}  // namespace glyphpad
