#pragma once
// The scroll bar of a chat window: where its view stands in the whole conversation.
#include <cstdint>
#include <functional>

#include <wx/scrolbar.h>

/// A chat window holds a few hundred lines of a conversation that may have
/// millions; the transcript's own bar could only tell where the view stands
/// in the lines held. This bar counts in lines of the whole conversation:
/// its thumb is the lines in view, at the place of the first of them. The
/// window moves its view for what the user does with it (OnMove).
class ConversationScrollBar : public wxScrollBar {
public:
    enum class Move { LineUp, LineDown, PageUp, PageDown, Top, Bottom, Thumb };
    /// `place` (for Thumb) is the line the user dragged the thumb to; `done`
    /// is false while the thumb is still being dragged.
    using MoveHandler = std::function<void(Move move, int64_t place, bool done)>;

    ConversationScrollBar(wxWindow* parent, MoveHandler onMove);

    /// The lines from `first` on, `inView` of them, are in view of `total`.
    void SetPlace(int64_t first, int64_t inView, int64_t total);
    int64_t GetFirst() const { return m_first; }
    int64_t GetInView() const { return m_inView; }
    int64_t GetTotal() const { return m_total; }

private:
    MoveHandler m_onMove;
    int64_t m_first = 0;
    int64_t m_inView = 0;
    int64_t m_total = 0;
};
