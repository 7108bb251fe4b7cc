#pragma once
// Pictures made smaller row by row, as a decoder hands its rows over: only
// one row of the full picture is ever held.
#include <cstdint>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/image.h>

namespace glyphpad {

/// Largest width or height a chat picture is shown at; larger ones are made smaller.
constexpr int kShownSide = 240;

/// The size a picture of `full` pixels is shown at: itself, or made smaller
/// to fit kShownSide, never larger. wxDefaultSize for an empty size.
wxSize ShownSizeOf(wxSize full);

/// Averages the rows of a `source`-sized picture into a picture of `shown`
/// size (no larger than `source`). Rows are given top to bottom, as RGBA.
class RowScaler {
public:
    RowScaler(wxSize source, wxSize shown, bool alpha);
    /// The next row: `source.x` pixels of four bytes each.
    void AddRow(const unsigned char* rgba);
    /// The picture made of the rows given (rows never given stay white).
    wxImage Finish();

private:
    void Flush();

    wxSize m_source, m_shown;
    bool m_alpha;
    std::vector<int> m_columnOf;            // shown column of each source column
    std::vector<unsigned> m_columnWidth;    // source columns per shown column
    std::vector<uint64_t> m_sums;           // RGBA sums of the shown row being made
    std::vector<unsigned char> m_rgb, m_a;  // the shown picture
    int m_row = 0;                          // next source row
    int m_shownRow = 0;                     // shown row being summed
    unsigned m_rowsSummed = 0;
};

}  // namespace glyphpad
