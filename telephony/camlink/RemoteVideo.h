#pragma once
// The remote side: one renderer per process drawing decoded frames into a
// window of the client.
#include "PicturePlacement.h"
#include "framegrab.h"

#include <memory>

namespace camlink {

/// The remote video object; every call runs under the remote lock.
class RemoteVideo {
public:
    void SetVideoWindow(const PicturePlacement& placement) { m_placement = placement; }
    void Start(int width, int height);
    int Run();
    int Stop();
    void HideWindow();
    void Deliver(const unsigned char* data, int length);
    void Destroy();
    bool IsSameResolution(int byteCount) const;

private:
    void Place();

    PicturePlacement m_placement;
    int m_width = 0;
    int m_height = 0;
    bool m_running = false;
    bool m_detached = false;
    std::unique_ptr<framegrab::RendererContainer> m_renderer;
};

} // namespace camlink
