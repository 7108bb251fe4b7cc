#pragma once
// The local side: one capture source per process, its preview placement,
// and the frame callback that receives every captured frame.
#include "PicturePlacement.h"
#include "camlink.h"
#include "framegrab.h"

#include <memory>

namespace camlink {

/// The local video object. Its control calls come from the video window
/// thread (and the hide from the command thread); OnFrame from the capture thread.
class LocalVideo : public framegrab::FrameSink {
public:
    int SetVideoWindow(const PicturePlacement& placement);
    void Start(int width, int height, int frameRate);
    int Run(bool run);
    void HideWindow();
    int GetResolution(int* width, int* height) const;
    /// Stops capture and releases the source; no frame is reported afterwards.
    void ReleaseSource();

    /// Under the caller's frame lock.
    void SetCallback(CamlinkFrameCallback callback) { m_callback = callback; }
    CamlinkFrameCallback Callback() const { return m_callback; }

    int OnFrame(const framegrab::MediaSample& sample) override;

private:
    int PlacePreview();
    bool ChooseDevice(std::shared_ptr<const framegrab::CaptureDevice>* device);

    std::unique_ptr<framegrab::SourceContainer> m_source;
    std::unique_ptr<framegrab::DeviceEnumerator> m_enumerator;
    int m_deviceIndex = 0; // kept across starts: a device that failed is not tried again
    int m_cookie = 0;
    PicturePlacement m_placement;
    CamlinkFrameCallback m_callback = nullptr;
};

} // namespace camlink
