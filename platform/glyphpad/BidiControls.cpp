#include "BidiControls.h"

#include <algorithm>

#include "PeerTextBounds.h"

namespace glyphpad {
namespace {

constexpr wxUint32 kPopDirectionalFormatting = 0x202C;
constexpr wxUint32 kPopDirectionalIsolate = 0x2069;

bool IsIsolateOpener(wxUint32 v) {
    return v >= 0x2066 && v <= 0x2068;  // LRI, RLI, FSI
}

bool IsEmbeddingOpener(wxUint32 v) {
    return v == 0x202A || v == 0x202B || v == 0x202D || v == 0x202E;  // LRE, RLE, LRO, RLO
}

/// Where the algorithm starts a paragraph afresh, besides our line ends: the
/// separators of its paragraph class.
bool EndsParagraph(wxUniChar c) {
    const wxUint32 v = c.GetValue();
    return IsLineEnd(c) || v == 0x1C || v == 0x1E || v == 0x85;
}

constexpr wxUint32 kLeftToRightIsolate = 0x2066;

}  // namespace

void BidiBalancer::PutCode(wxUint32 v, wxString& out) const {
    // A code read inside an override or a right-to-left embedding comes out
    // scrambled: it shows in an isolate of its own while there is room.
    const bool isolated = m_open.size() < m_depth;
    if (isolated) out << wxUniChar(kLeftToRightIsolate);
    out << wxString::Format("<U+%04X>", static_cast<unsigned>(v));
    if (isolated) out << wxUniChar(kPopDirectionalIsolate);
}

bool IsBidiControl(wxUniChar c) {
    const wxUint32 v = c.GetValue();
    return IsIsolateOpener(v) || IsEmbeddingOpener(v) || v == kPopDirectionalFormatting ||
           v == kPopDirectionalIsolate;
}

bool BidiBalancer::Affects(wxUniChar c) {
    return IsBidiControl(c) || EndsParagraph(c);
}

void BidiBalancer::Put(wxUniChar c, wxString& out) {
    const wxUint32 v = c.GetValue();
    if (EndsParagraph(c)) {
        Close(out);
        out << c;
    } else if (IsIsolateOpener(v) || IsEmbeddingOpener(v)) {
        // An embedding or override leaves the last level to the isolate of a
        // code inside it.
        if (m_open.size() + (IsIsolateOpener(v) ? 0 : 1) < m_depth) {
            m_open.push_back(IsIsolateOpener(v));
            out << c;
        } else {
            PutCode(v, out);
            m_codedOpener = true;
        }
    } else if (v == kPopDirectionalFormatting) {
        // Closes an embedding, never past the isolate it is in.
        if (!m_open.empty() && !m_open.back()) {
            m_open.pop_back();
            out << c;
        } else {
            PutCode(v, out);
        }
    } else if (v == kPopDirectionalIsolate) {
        // Closes the innermost isolate and the embeddings opened in it.
        if (std::find(m_open.begin(), m_open.end(), true) == m_open.end()) {
            PutCode(v, out);
            return;
        }
        while (!m_open.back()) {
            out << wxUniChar(kPopDirectionalFormatting);
            m_open.pop_back();
        }
        m_open.pop_back();
        out << c;
    } else {
        out << c;
    }
}

void BidiBalancer::Close(wxString& out) {
    for (auto it = m_open.rbegin(); it != m_open.rend(); ++it)
        out << wxUniChar(*it ? kPopDirectionalIsolate : kPopDirectionalFormatting);
    m_open.clear();
}

wxString BalancedBidiControls(const wxString& text, size_t depth) {
    if (std::none_of(text.begin(), text.end(), [](wxUniChar c) { return IsBidiControl(c); })) return text;
    wxString out;
    out.reserve(text.length() + 16);
    BidiBalancer balancer(depth);
    for (wxUniChar c : text) balancer.Put(c, out);
    balancer.Close(out);
    return out;
}

bool NestsWithinDepth(const wxString& text, size_t depth) {
    BidiBalancer balancer(depth);
    wxString scratch;
    for (wxUniChar c : text) {
        if (!BidiBalancer::Affects(c)) continue;
        scratch.clear();
        balancer.Put(c, scratch);
        if (balancer.CodedAnOpener()) return false;
    }
    return true;
}

}  // namespace glyphpad
