/*
 * Shrinks a picture by averaging blocks of source pixels, fed one row at a time. AddRow adds each
 * pixel to the sums of its shown column, Flush turns the sums into one shown row, and Finish
 * flushes the last row and builds the image. Rows must come top to bottom, with Finish after them.
 */
#include "PictureScaler.h"

#include <algorithm>

namespace glyphpad {

wxSize ShownSizeOf(wxSize full) {
    if (full.x <= 0 || full.y <= 0) return wxDefaultSize;
    if (full.x <= kShownSide && full.y <= kShownSide) return full;
    const double scale = double(kShownSide) / std::max(full.x, full.y);
    // A long, thin picture would otherwise have its short side rounded down to 0.
    return wxSize(std::max(1, int(full.x * scale)), std::max(1, int(full.y * scale)));
}

RowScaler::RowScaler(wxSize source, wxSize shown, bool alpha)
    : m_source(source), m_shown(shown), m_alpha(alpha), m_columnOf(source.x), m_columnWidth(shown.x),
      m_sums(static_cast<size_t>(shown.x) * 4), m_rgb(static_cast<size_t>(shown.x) * shown.y * 3, 255),
      m_a(alpha ? static_cast<size_t>(shown.x) * shown.y : 0, 255) {
    for (int x = 0; x < source.x; ++x) {
        // For 10 columns shown as 4 the mapping is 0 0 0 1 1 2 2 2 3 3, giving widths 3, 2, 3, 2.
        m_columnOf[x] = static_cast<int>(static_cast<int64_t>(x) * shown.x / source.x);
        ++m_columnWidth[m_columnOf[x]];
    }
}

void RowScaler::AddRow(const unsigned char* rgba) {
    if (m_row >= m_source.y) return;
    const int shownRow = static_cast<int>(static_cast<int64_t>(m_row) * m_shown.y / m_source.y);
    // Must run before m_shownRow moves on, as Flush writes to the row it names.
    if (shownRow != m_shownRow) Flush();
    m_shownRow = shownRow;
    for (int x = 0; x < m_source.x; ++x) {
        uint64_t* sum = &m_sums[static_cast<size_t>(m_columnOf[x]) * 4];
        const unsigned char* pixel = rgba + static_cast<size_t>(x) * 4;
        sum[0] += pixel[0];
        sum[1] += pixel[1];
        sum[2] += pixel[2];
        sum[3] += pixel[3];
    }
    ++m_rowsSummed;
    ++m_row;
}

void RowScaler::Flush() {
    if (m_rowsSummed == 0) return;
    for (int x = 0; x < m_shown.x; ++x) {
        uint64_t* sum = &m_sums[static_cast<size_t>(x) * 4];
        const uint64_t n = uint64_t(m_columnWidth[x]) * m_rowsSummed;
        const size_t at = static_cast<size_t>(m_shownRow) * m_shown.x + x;
        for (int c = 0; c < 3; ++c) m_rgb[at * 3 + c] = static_cast<unsigned char>(sum[c] / n);
        if (m_alpha) m_a[at] = static_cast<unsigned char>(sum[3] / n);
        std::fill(sum, sum + 4, 0);
    }
    m_rowsSummed = 0;
}

wxImage RowScaler::Finish() {
    // Shown rows that no source row reached keep the constructor's 255, white and opaque.
    Flush();
    wxImage image(m_shown.x, m_shown.y, false);
    std::copy(m_rgb.begin(), m_rgb.end(), image.GetData());
    if (m_alpha) {
        image.SetAlpha();
        std::copy(m_a.begin(), m_a.end(), image.GetAlpha());
    }
    return image;
}

}  // namespace glyphpad
