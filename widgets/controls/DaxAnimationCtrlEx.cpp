/*
 * Plays an animation by composing its frames in m_backingStore and copying that bitmap to the
 * window when painting. Play prepares frame 0 and starts a one-shot timer; OnTimer moves to the
 * next frame, composes it, requests a paint and starts the timer again. ComposeCurrentFrame draws
 * over what the previous frame left in the store, so during playback frames have to be composed in
 * order and once each. When nothing plays, OnPaint shows the store as DisplayStaticImage or the
 * last composition left it.
 */
#include "DaxAnimationCtrlEx.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

wxBEGIN_EVENT_TABLE(DaxAnimationCtrlEx, wxGenericAnimationCtrl)
    EVT_TIMER(wxID_ANY, DaxAnimationCtrlEx::OnTimer)
    EVT_PAINT(DaxAnimationCtrlEx::OnPaint)
    EVT_SIZE(DaxAnimationCtrlEx::OnSize)
wxEND_EVENT_TABLE()

DaxAnimationCtrlEx::DaxAnimationCtrlEx(wxWindow* parent, wxWindowID id, const wxAnimation& anim, const wxPoint& pos,
                                       const wxSize& size, long style, const wxString& name) {
    Create(parent, id, anim, pos, size, style, name);
}

DaxAnimationCtrlEx::~DaxAnimationCtrlEx() {
    m_timer.Stop();
    // Automatically reserved ids are negative. wxID_ANY is negative too but was never reserved, so
    // it is excluded separately.
    if (m_timer.GetId() != wxID_ANY && m_timer.GetId() < 0) wxWindow::UnreserveControlId(m_timer.GetId());
}

bool DaxAnimationCtrlEx::Create(wxWindow* parent, wxWindowID id, const wxAnimation& anim, const wxPoint& pos,
                                const wxSize& size, long style, const wxString& name) {
    // The control paints every pixel itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxGenericAnimationCtrl::Create(parent, id, anim, pos, size, style, name)) return false;
    // Done after the base Create, so this owner and id are the ones in force; the event table
    // accepts a timer event of any id.
    m_timer.SetOwner(this, wxWindow::NewControlId());
    return true;
}

wxAnimation DaxAnimationCtrlEx::CreateCompatibleAnimation() {
    // The GTK build registers no readers for the generic frames by itself.
    if (!wxAnimation::FindHandler(wxANIMATION_TYPE_GIF)) wxAnimation::InitStandardHandlers();
    return wxGenericAnimationCtrl::CreateCompatibleAnimation();
}

int DaxAnimationCtrlEx::GetFrameDelay(unsigned int frame) const {
    // Without an animation, or with an index past its end, the shortest delay is the answer.
    if (!m_animation.IsOk() || frame >= m_animation.GetFrameCount()) return kMinFrameDelay;
    const int delay = m_animation.GetDelay(frame);
    // A frame with a delay of 0 would otherwise fire the timer again at once.
    return delay < kMinFrameDelay ? kMinFrameDelay : delay;
}

bool DaxAnimationCtrlEx::Play(bool looped) {
    if (!m_animation.IsOk()) return false;
    m_looped = looped;
    m_currentFrame = 0;
    // Creates the store at the animation's size if needed. ComposeCurrentFrame does nothing
    // without a valid store, so a failure here ends Play before it counts as playing.
    if (!RebuildBackingStoreUpToFrame(0)) return false;
    m_isPlaying = true;
    // GTK 3 draws only while painting: compose now, show at the next paint.
    ComposeCurrentFrame();
    Refresh();
    // One shot only, because each frame can have its own delay.
    m_timer.StartOnce(GetFrameDelay(0));
    return true;
}

void DaxAnimationCtrlEx::SetAnimation(const wxAnimation& animation) {
    // Stopped before the swap, so no timer tick applies the old frame number to the new animation.
    if (IsPlaying()) Stop();
    m_animation = animation;
    m_currentFrame = 0;
    if (m_animation.IsOk() && !HasFlag(wxAC_NO_AUTORESIZE)) FitToAnimation();
    Refresh();
    DisplayStaticImage();
}

void DaxAnimationCtrlEx::DisplayStaticImage() {
    UpdateStaticImage();
    if (m_bmpStaticReal.IsOk()) {
        // OnPaint draws the idle store without a mask, so a masked picture is first laid over the
        // background colour here.
        if (m_bmpStaticReal.GetMask()) {
            if (!m_backingStore.IsOk() || m_backingStore.GetSize() != m_bmpStaticReal.GetSize())
                m_backingStore.Create(m_bmpStaticReal.GetSize());
            wxMemoryDC mem(m_backingStore);
            DisposeToBackground(mem);
            mem.DrawBitmap(m_bmpStaticReal, 0, 0, true);
        } else {
            m_backingStore = m_bmpStaticReal;
        }
    } else if (!m_animation.IsOk() || !RebuildBackingStoreUpToFrame(0)) {
        // Reached with neither a static picture nor a drawable first frame. Dropping the animation
        // makes a later Play return false.
        m_animation = wxNullAnimation;
        DisposeToBackground();
    }
    Refresh();
}

wxRect DaxAnimationCtrlEx::GetFrameTarget(const wxSize& client) const {
    // Without an animation the size of the stored picture stands in.
    const wxSize anim = m_animation.IsOk() ? m_animation.GetSize() : m_backingStore.GetSize();
    const int cw = client.x, ch = client.y, aw = anim.x, ah = anim.y;
    // Guards the divisions below.
    if (aw <= 0 || ah <= 0) return wxRect(0, 0, 0, 0);
    // A client area too small in either direction scales the frame by its longer side. A 200 x 100
    // animation in a 100 x 80 client gives height 100 * 100 / 200 = 50 and the rectangle (0, 15,
    // 100, 50).
    if (cw < aw || ch < ah) {
        if (aw > ah) {
            const int dh = ah * cw / aw;
            return wxRect(0, (ch - dh) / 2, cw, dh);
        }
        const int dw = aw * ch / ah;
        return wxRect((cw - dw) / 2, 0, dw, ch);
    }
    // Large enough: the frame keeps its size and sits at the top left unless the play style aligns
    // it otherwise.
    int x = 0, y = 0;
    if (m_playStyle & wxALIGN_RIGHT) x = cw - aw;
    else if (m_playStyle & wxALIGN_CENTER_HORIZONTAL) x = (cw - aw) / 2;
    if (m_playStyle & wxALIGN_BOTTOM) y = ch - ah;
    else if (m_playStyle & wxALIGN_CENTER_VERTICAL) y = (ch - ah) / 2;
    return wxRect(x, y, aw, ah);
}

void DaxAnimationCtrlEx::DrawCurrentFrame(wxDC* dc) {
    if (!dc) return;
    ComposeCurrentFrame();
    BlitBackingStore(*dc);
}

void DaxAnimationCtrlEx::ComposeCurrentFrame() {
    if (!m_backingStore.IsOk() || !m_animation.IsOk()) return;
    wxMemoryDC mem(m_backingStore);
    // Each round of a loop starts on a clean background, without remains of the last frame.
    if (m_currentFrame == 0) {
        DisposeToBackground(mem);
    } else {
        // A frame's disposal method says what happens to it before its successor is drawn, so the
        // previous frame's method is the one that counts.
        switch (AnimationImplGetDisposalMethod(m_currentFrame - 1)) {
        case wxANIM_TOBACKGROUND:
            // Clears just the rectangle the previous frame covered; the rest of the picture stays.
            DisposeToBackground(mem, AnimationImplGetFramePosition(m_currentFrame - 1),
                                AnimationImplGetFrameSize(m_currentFrame - 1));
            break;
        case wxANIM_TOPREVIOUS:
            // Only the first frame can be restored without a saved copy.
            if (m_currentFrame == 1) DisposeToBackground(mem);
            break;
        default:
            break;
        }
    }
    DrawFrame(mem, m_currentFrame);
}

void DaxAnimationCtrlEx::BlitBackingStore(wxDC& dc) {
    if (!m_backingStore.IsOk()) return;
    wxMemoryDC mem(m_backingStore);
    const wxSize anim = m_backingStore.GetSize();
    const wxRect target = GetFrameTarget(GetClientSize());
    // Stretches only when the sizes differ; otherwise a plain copy leaves the pixels unchanged.
    if (target.GetSize() != anim)
        dc.StretchBlit(target.x, target.y, target.width, target.height, &mem, 0, 0, anim.x, anim.y);
    else
        dc.Blit(target.x, target.y, anim.x, anim.y, &mem, 0, 0);
}

void DaxAnimationCtrlEx::DrawFrame(wxDC& dc, unsigned int frame) {
    const wxBitmap bmp(m_animation.GetFrame(frame));
    // Drawn at the frame's own offset with its mask, so transparent pixels keep what the store
    // already shows.
    if (bmp.IsOk()) dc.DrawBitmap(bmp, AnimationImplGetFramePosition(frame), true);
}

bool DaxAnimationCtrlEx::RebuildBackingStoreUpToFrame(unsigned int frame) {
    const wxSize size = m_animation.GetSize();
    // An existing store of the right size is reused. A new one needs a positive size, and a failed
    // creation is reported to the caller.
    if (!m_backingStore.IsOk() || m_backingStore.GetSize() != size) {
        if (size.x <= 0 || size.y <= 0 || !m_backingStore.Create(size)) return false;
    }
    wxMemoryDC mem(m_backingStore);
    DisposeToBackground(mem);
    // Replays the earlier frames to get the state that the requested one builds on. Frames to be
    // restored to the previous state leave nothing behind and are not drawn; for frame 0 the loop
    // does not run.
    for (unsigned int i = 0; i < frame; ++i) {
        switch (AnimationImplGetDisposalMethod(i)) {
        case wxANIM_DONOTREMOVE:
        case wxANIM_UNSPECIFIED:
            DrawFrame(mem, i);
            break;
        case wxANIM_TOBACKGROUND:
            DisposeToBackground(mem);
            break;
        default:
            break;
        }
    }
    DrawFrame(mem, frame);
    return true;
}

void DaxAnimationCtrlEx::IncrementalUpdateBackingStore() {
    if (!m_backingStore.IsOk()) return;
    if (m_currentFrame == 0) {
        ClearBackingStore();
    } else {
        switch (AnimationImplGetDisposalMethod(m_currentFrame - 1)) {
        case wxANIM_TOBACKGROUND:
            ClearBackingStore();
            break;
        case wxANIM_TOPREVIOUS:
            if (m_currentFrame == 1) {
                ClearBackingStore();
            } else if (!RebuildBackingStoreUpToFrame(m_currentFrame - 2)) {
                Stop();
                return;
            }
            break;
        default:
            break;
        }
    }
    // Opened only now, because the calls above select the same bitmap into their own memory DC,
    // and a bitmap may be selected into one DC at a time.
    wxMemoryDC mem(m_backingStore);
    DrawFrame(mem, m_currentFrame);
}

void DaxAnimationCtrlEx::DisposeToBackground(wxDC& dc, const wxPoint& pos, const wxSize& size) {
    dc.SetBrush(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(pos, size);
}

void DaxAnimationCtrlEx::DisposeToBackground(wxDC& dc) {
    dc.SetBackground(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
    dc.Clear();
}

void DaxAnimationCtrlEx::DisposeToBackground() {
    // With no DC given, the store is cleared and the window itself is left to the next paint.
    ClearBackingStore();
}

void DaxAnimationCtrlEx::ClearBackingStore() {
    if (!m_backingStore.IsOk()) return;
    wxMemoryDC mem(m_backingStore);
    if (mem.IsOk()) DisposeToBackground(mem);
}

void DaxAnimationCtrlEx::OnTimer(wxTimerEvent&) {
    if (!m_animation.IsOk()) return;
    ++m_currentFrame;
    if (m_currentFrame >= m_animation.GetFrameCount()) {
        // Past the last frame a single run stops without composing or starting the timer again; a
        // looped one continues at frame 0.
        if (!m_looped) {
            Stop();
            return;
        }
        m_currentFrame = 0;
    }
    ComposeCurrentFrame();
    Refresh();
    // Uses the delay of the frame just composed, that is, how long it stays visible.
    m_timer.StartOnce(GetFrameDelay(m_currentFrame));
}

void DaxAnimationCtrlEx::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    // Fills the whole client area first, since the picture may cover only a part of it.
    DisposeToBackground(dc);
    if (IsPlaying() && m_animation.IsOk())
        BlitBackingStore(dc);
    else if (m_backingStore.IsOk())
        dc.DrawBitmap(m_backingStore, 0, 0, false);
}

void DaxAnimationCtrlEx::OnSize(wxSizeEvent& event) {
    Refresh();
    // Ends the event here, so the base class's size handler does not run as well.
    event.Skip(false);
}
