#pragma once
// Plays an animation (for example the sign-in wait GIF) with frames of at
// least 100 ms, composed into a backing picture and placed by a play style or
// shrunk to fit a smaller window.
#include <wx/animate.h>
#include <wx/generic/animate.h>

class DaxAnimationCtrlEx : public wxGenericAnimationCtrl {
public:
    /// Frames never last less than this (milliseconds).
    static constexpr int kMinFrameDelay = 100;

    DaxAnimationCtrlEx() = default;
    DaxAnimationCtrlEx(wxWindow* parent, wxWindowID id, const wxAnimation& anim = wxNullAnimation,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       long style = wxAC_DEFAULT_STYLE, const wxString& name = wxASCII_STR(wxAnimationCtrlNameStr));

    /// Animations for this control must come from here (generic frames,
    /// with the GIF and ANI readers registered).
    static wxAnimation CreateCompatibleAnimation();

    ~DaxAnimationCtrlEx() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxAnimation& anim = wxNullAnimation,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxAC_DEFAULT_STYLE, const wxString& name = wxASCII_STR(wxAnimationCtrlNameStr));

    bool Play(bool looped);
    /// The toolkit's argument-less play loops with this control's timing.
    bool Play() override { return Play(true); }

    void SetPlayStyle(long style) { m_playStyle = style; }
    long GetPlayStyle() const { return m_playStyle; }

    void SetAnimation(const wxAnimation& animation) override;

    /// Delay of a frame as played: its own, but at least kMinFrameDelay.
    int GetFrameDelay(unsigned int frame) const;
    /// Where a playing frame lands in a client area of `client` size.
    wxRect GetFrameTarget(const wxSize& client) const;
    unsigned int GetCurrentFrame() const { return m_currentFrame; }

protected:
    void DisplayStaticImage() override;

    void DrawCurrentFrame(wxDC* dc);
    void DrawFrame(wxDC& dc, unsigned int frame);
    bool RebuildBackingStoreUpToFrame(unsigned int frame);
    void IncrementalUpdateBackingStore();
    void DisposeToBackground(wxDC& dc, const wxPoint& pos, const wxSize& size);
    void DisposeToBackground(wxDC& dc);
    void DisposeToBackground();

    void OnTimer(wxTimerEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

private:
    /// Composes the current frame into the backing picture.
    void ComposeCurrentFrame();
    /// Copies the backing picture to `dc`, placed or shrunk to the window.
    void BlitBackingStore(wxDC& dc);
    /// Fills the whole backing picture with the background colour.
    void ClearBackingStore();

    long m_playStyle = 0;

    wxDECLARE_EVENT_TABLE();
};
