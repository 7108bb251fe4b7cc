// The remote side: renderer start, placement after a hide, frame delivery.
#include "RemoteVideo.h"

#include "DebugOutput.h"
#include "camlink.h"

namespace camlink {

// Replaces any earlier renderer. The size is recorded only after the renderer runs, so a failed
// start leaves the previous width and height in place.
void RemoteVideo::Start(int width, int height)
{
    m_renderer = framegrab::dsvCreateRendererObject();
    if (!m_renderer) {
        DebugOutput("Remote------获取视频播放接口失败!!\n");
        return;
    }
    if (m_renderer->Prepare(width, height, framegrab::kFourccYuy2, 1) < 0) {
        DebugOutput("Remote------视频播放接口初始化失败!!\n");
        m_renderer.reset();
        return;
    }
    Place();
    if (m_renderer->Run() < 0) {
        DebugOutput("Remote------播放接口开始运行失败!!\n");
        return;
    }
    // Hidden until a window is set again and a frame arrives.
    HideWindow();
    m_running = true;
    m_width = width;
    m_height = height;
}

// Clears m_detached only when there is both an owner and a picture window; otherwise Deliver tries
// again with the next frame.
void RemoteVideo::Place()
{
    if (!m_renderer || m_placement.owner == 0)
        return;
    if (framegrab::VideoWindow* window = m_renderer->Window()) {
        m_placement.ApplyTo(*window);
        m_detached = false;
    }
}

int RemoteVideo::Run()
{
    if (!m_renderer)
        return CAMLINK_E_FAIL;
    const int result = m_renderer->Run();
    // Only a successful call changes m_running, which Deliver checks before drawing.
    if (result >= 0)
        m_running = true;
    return result;
}

int RemoteVideo::Stop()
{
    if (!m_renderer)
        return CAMLINK_E_FAIL;
    const int result = m_renderer->Stop();
    if (result >= 0)
        m_running = false;
    return result;
}

// Clearing the stored owner keeps Deliver from drawing or placing the picture until SetVideoWindow
// supplies a new one. A repeated hide returns early and leaves such a new owner untouched.
void RemoteVideo::HideWindow()
{
    if (m_detached || !m_renderer)
        return;
    if (framegrab::VideoWindow* window = m_renderer->Window()) {
        window->SetVisible(false);
        window->SetOwner(0);
    }
    m_detached = true;
    m_placement.owner = 0;
}

void RemoteVideo::Deliver(const unsigned char* data, int length)
{
    if (!data || length <= 0)
        return;
    framegrab::MediaSample sample;
    sample.data = data;
    sample.length = static_cast<size_t>(length);
    sample.mediaTime = 0;
    // SetVideoWindow only stores the placement, so after a hide it is the next frame that puts the
    // picture into its new window.
    if (m_detached)
        Place();
    if (m_renderer && m_placement.owner != 0 && m_running)
        m_renderer->Render(sample, 0);
}

void RemoteVideo::Destroy()
{
    if (m_renderer)
        m_renderer->Stop();
    m_renderer.reset();
}

// Compares with three bytes per pixel: 320 by 240 matches 230400. The product is formed in 64 bits
// so large sizes do not overflow an int. Before the first successful start or run the answer is
// false, even for a count of 0.
bool RemoteVideo::IsSameResolution(int byteCount) const
{
    if (!(m_width || m_height || m_running))
        return false;
    return static_cast<long long>(byteCount) == static_cast<long long>(m_width) * m_height * 3;
}

} // namespace camlink
