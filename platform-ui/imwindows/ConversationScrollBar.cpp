/*
 * Converts between lines of a conversation, counted in 64 bits, and the int units of the native
 * bar. SetPlace turns lines into units for display; the scroll handlers turn the user's action
 * back into a Move for the owner's callback. The handlers leave the stored place alone, so the
 * owner reports the resulting view through SetPlace.
 */
#include "ConversationScrollBar.h"

#include <algorithm>
#include <limits>

namespace {
/// The bar counts in an int: a longer conversation is shown in proportion.
constexpr int64_t kMostUnits = std::numeric_limits<int>::max() / 2;

int Units(int64_t lines, int64_t total) {
    if (total <= kMostUnits) return static_cast<int>(lines);
    return static_cast<int>(static_cast<long double>(lines) * kMostUnits / total);
}
}  // namespace

ConversationScrollBar::ConversationScrollBar(wxWindow* parent, MoveHandler onMove)
    : wxScrollBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL), m_onMove(std::move(onMove)) {
    SetScrollbar(0, 1, 1, 1);
    const auto bind = [this](wxEventType type, Move move) {
        Bind(wxEventTypeTag<wxScrollEvent>(type), [this, move](wxScrollEvent&) { m_onMove(move, 0, true); });
    };
    bind(wxEVT_SCROLL_LINEUP, Move::LineUp);
    bind(wxEVT_SCROLL_LINEDOWN, Move::LineDown);
    bind(wxEVT_SCROLL_PAGEUP, Move::PageUp);
    bind(wxEVT_SCROLL_PAGEDOWN, Move::PageDown);
    bind(wxEVT_SCROLL_TOP, Move::Top);
    bind(wxEVT_SCROLL_BOTTOM, Move::Bottom);
    // Reverses the scaling in Units, then clamps to the last line; before the first SetPlace the
    // total is 0 and the place comes out as 0.
    const auto thumb = [this](wxScrollEvent& event, bool done) {
        const int64_t units = std::min<int64_t>(m_total, kMostUnits);
        const int64_t place = m_total <= kMostUnits || units == 0
                                  ? event.GetPosition()
                                  : static_cast<int64_t>(static_cast<long double>(event.GetPosition()) * m_total / units);
        m_onMove(Move::Thumb, std::clamp<int64_t>(place, 0, std::max<int64_t>(0, m_total - 1)), done);
    };
    Bind(wxEVT_SCROLL_THUMBTRACK, [thumb](wxScrollEvent& event) { thumb(event, false); });
    Bind(wxEVT_SCROLL_THUMBRELEASE, [thumb](wxScrollEvent& event) { thumb(event, true); });
}

void ConversationScrollBar::SetPlace(int64_t first, int64_t inView, int64_t total) {
    // The total is settled first because the later clamps depend on it: SetPlace(95, 10, 100)
    // stores 90 as first.
    total = std::max<int64_t>(total, 1);
    inView = std::clamp<int64_t>(inView, 1, total);
    first = std::clamp<int64_t>(first, 0, total - inView);
    if (first == m_first && inView == m_inView && total == m_total) return;
    m_first = first;
    m_inView = inView;
    m_total = total;
    // Scaling can round a small view down to 0, so the thumb keeps at least one unit.
    const int thumb = std::max(1, Units(inView, total));
    SetScrollbar(Units(first, total), thumb, std::max(thumb, Units(total, total)), thumb);
}
