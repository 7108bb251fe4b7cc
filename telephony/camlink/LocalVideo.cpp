// The local side: device choice, capture start and the preview placement.
#include "LocalVideo.h"

#include "DebugOutput.h"

namespace camlink {

// Searches from m_deviceIndex for the first device the enumerator can hand out. The index stays on
// the device found, so the next start begins there; with indexes 0 and 1 failing, it stops at 2.
bool LocalVideo::ChooseDevice(std::shared_ptr<const framegrab::CaptureDevice>* device)
{
    const int count = m_enumerator->Count();
    if (count <= 0)
        return false;
    while (m_deviceIndex < count) {
        if (m_enumerator->GetDevice(m_deviceIndex, nullptr, device) >= 0)
            return *device != nullptr;
        ++m_deviceIndex;
    }
    return false;
}

void LocalVideo::Start(int width, int height, int frameRate)
{
    // A restart first gives up the old source, so two are never open at once.
    ReleaseSource();
    m_enumerator = framegrab::dsvCreateXDSVideoEnumer();
    if (!m_enumerator)
        return;
    std::shared_ptr<const framegrab::CaptureDevice> device;
    if (!ChooseDevice(&device)) {
        DebugOutput("Local------获取IMoniker接口失败!!\n");
        return;
    }
    m_source = framegrab::dsvCreateSourceObject();
    if (!m_source) {
        DebugOutput("Local------创建视频捕捉接口失败!!\n");
        return;
    }
    if (m_source->Open(*device, width, height, frameRate, 0) < 0) {
        DebugOutput("Local------视频采集初始化失败!!\n");
        m_source.reset();
        return;
    }
    PlacePreview();
    // The sink is connected before capture runs, so the first frames are not missed.
    m_source->SetFrameSink(this, &m_cookie);
    m_source->Run(true);
}

void LocalVideo::ReleaseSource()
{
    if (m_source) {
        // Stops before the sink is disconnected and the source freed, since the capture thread may
        // still be inside OnFrame.
        m_source->Run(false);
        m_source->SetFrameSink(nullptr, &m_cookie);
        m_source.reset();
    }
    m_enumerator.reset();
}

// The placement is stored even when it cannot be applied yet; Start calls PlacePreview again once
// a source is open.
int LocalVideo::SetVideoWindow(const PicturePlacement& placement)
{
    m_placement = placement;
    return PlacePreview();
}

int LocalVideo::PlacePreview()
{
    // Without a source or an owner there is nothing to place, which counts as not placed.
    if (!m_source || m_placement.owner == 0)
        return 0;
    framegrab::VideoWindow* window = m_source->Window();
    return window && m_placement.ApplyTo(*window) ? 1 : 0;
}

int LocalVideo::Run(bool run)
{
    return m_source ? m_source->Run(run) : CAMLINK_E_FAIL;
}

// Capture goes on and m_placement keeps its owner, so a later Start shows the preview there again.
void LocalVideo::HideWindow()
{
    if (!m_source)
        return;
    if (framegrab::VideoWindow* window = m_source->Window()) {
        window->SetVisible(false);
        window->SetOwner(0);
    }
}

int LocalVideo::GetResolution(int* width, int* height) const
{
    return m_source ? m_source->GetCaptureSize(width, height) : CAMLINK_E_FAIL;
}

} // namespace camlink
