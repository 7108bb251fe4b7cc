#include "BidiControls.h"

#include <algorithm>
#include <vector>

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

wxString Code(wxUint32 v) {
    return wxString::Format("<U+%04X>", static_cast<unsigned>(v));
}

}  // namespace

bool IsBidiControl(wxUniChar c) {
    const wxUint32 v = c.GetValue();
    return IsIsolateOpener(v) || IsEmbeddingOpener(v) || v == kPopDirectionalFormatting ||
           v == kPopDirectionalIsolate;
}

wxString BalancedBidiControls(const wxString& text, size_t depth) {
    if (std::none_of(text.begin(), text.end(), [](wxUniChar c) { return IsBidiControl(c); })) return text;
    wxString out;
    out.reserve(text.length() + 16);
    std::vector<bool> open;  // the controls open in this paragraph, innermost last: true for an isolate
    auto closeAll = [&] {
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            out << wxUniChar(*it ? kPopDirectionalIsolate : kPopDirectionalFormatting);
        open.clear();
    };
    for (wxUniChar c : text) {
        const wxUint32 v = c.GetValue();
        if (EndsParagraph(c)) {
            closeAll();
            out << c;
        } else if (IsIsolateOpener(v) || IsEmbeddingOpener(v)) {
            if (open.size() < depth) {
                open.push_back(IsIsolateOpener(v));
                out << c;
            } else {
                out << Code(v);
            }
        } else if (v == kPopDirectionalFormatting) {
            // Closes an embedding, never past the isolate it is in.
            if (!open.empty() && !open.back()) {
                open.pop_back();
                out << c;
            } else {
                out << Code(v);
            }
        } else if (v == kPopDirectionalIsolate) {
            // Closes the innermost isolate and the embeddings opened in it.
            if (std::find(open.begin(), open.end(), true) == open.end()) {
                out << Code(v);
                continue;
            }
            while (!open.back()) {
                out << wxUniChar(kPopDirectionalFormatting);
                open.pop_back();
            }
            open.pop_back();
            out << c;
        } else {
            out << c;
        }
    }
    closeAll();
    return out;
}

}  // namespace glyphpad
