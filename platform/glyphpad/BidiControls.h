#pragma once
// Explicit direction controls in a peer's text, in a shape the bidi
// algorithm under the window takes. Debian 12's fribidi (1.0.8) writes out of
// bounds once embeddings and isolates nest past its depth, and a short
// random mix of them is enough to get there: a line of 190 characters killed
// the process inside a toaster's label.
#include <cstddef>
#include <vector>

#include <wx/string.h>

namespace glyphpad {

/// Embeddings, overrides and isolates open at once in one paragraph. Far
/// below the algorithm's own 125 levels (each one may take two), and far
/// above what a writer of mixed-direction text nests.
constexpr size_t kMaxBidiDepth = 16;

/// Whether `c` opens an embedding, an override or an isolate, or pops one.
bool IsBidiControl(wxUniChar c);

/// Keeps a text's direction controls balanced and shallow within every
/// paragraph (each line end starts one), one character at a time: an opener
/// is kept only while fewer than `depth` are open, a pop only when it has
/// something to close (a pop of an isolate closes the embeddings opened
/// inside it first, as the algorithm does); the others are shown as
/// "<U+XXXX>" codes, each in a left-to-right isolate of its own while fewer
/// than `depth` are open (an embedding or override is kept only below that,
/// so that a code inside one reads as written). Balancing a balanced text
/// again leaves it as it is. Controls still open at a line end or at the end of the
/// text are closed there, as the algorithm itself closes them.
class BidiBalancer {
public:
    explicit BidiBalancer(size_t depth = kMaxBidiDepth) : m_depth(depth) {}

    /// Whether `c` may show as more or other than itself: a direction
    /// control, or a paragraph's end that closes what is open.
    static bool Affects(wxUniChar c);
    /// Appends what `c` shows as to `out`.
    void Put(wxUniChar c, wxString& out);
    /// Appends the pops of what is still open to `out`.
    void Close(wxString& out);
    /// Whether an opener was shown as its code: the text nested too deep.
    bool CodedAnOpener() const { return m_codedOpener; }

private:
    void PutCode(wxUint32 v, wxString& out) const;

    size_t m_depth;
    std::vector<bool> m_open;  // innermost last: true for an isolate
    bool m_codedOpener = false;
};

/// `text` through a BidiBalancer, closed at its end. Without controls the
/// text comes back as it is. Linear in the text.
wxString BalancedBidiControls(const wxString& text, size_t depth = kMaxBidiDepth);

/// Whether the bidi algorithm meets `text` no more than `depth` deep as it
/// is: no opener past the balancer's bound. Pops with nothing to close (the
/// algorithm ignores them, as the balancer does) and controls left open
/// at a paragraph's end (the algorithm closes them) are taken as they are.
bool NestsWithinDepth(const wxString& text, size_t depth = kMaxBidiDepth);

}  // namespace glyphpad
