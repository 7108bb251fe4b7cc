// Capture devices: every V4L2 node that captures video, then the test
// pattern when the environment names one.
#include "framegrab.h"

#include "GstRuntime.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace framegrab {

namespace {

// The device is shared with callers, so one they were given stays valid after the enumerator is
// gone.
struct Listed {
    std::string name;
    std::shared_ptr<const CaptureDevice> device;
};

// A node that cannot be opened or queried counts as not capturing, so it is left out without an
// error. The descriptor is closed before the answer is read, so listing does not keep the device
// open.
bool CapturesVideo(const std::string& node, std::string* card)
{
    const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability caps {};
    const bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
    ::close(fd);
    if (!ok)
        return false;
    // `capabilities` covers the whole physical device, `device_caps` just this node. A webcam may
    // have video0 for pictures and video1 for metadata: both report capture in the first field,
    // only video0 in the second, so video1 is left out.
    const uint32_t own = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    *card = std::string(reinterpret_cast<const char*>(caps.card),
                        strnlen(reinterpret_cast<const char*>(caps.card), sizeof caps.card));
    return (own & V4L2_CAP_VIDEO_CAPTURE) != 0;
}

std::vector<std::string> VideoNodes()
{
    std::vector<std::string> nodes;
    DIR* dir = ::opendir("/dev");
    if (!dir)
        return nodes;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Accepts "video" followed by digits only: video0 passes, while plain "video" and
        // "video-extra" do not.
        if (name.size() > 5 && name.compare(0, 5, "video") == 0
            && name.find_first_not_of("0123456789", 5) == std::string::npos)
            nodes.push_back("/dev/" + name);
    }
    ::closedir(dir);
    // /dev/video2 before /dev/video10
    std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
        // The names differ only in their digits, so the shorter one has the smaller number.
        // Comparing text alone would put video10 first, because '1' sorts before '2'.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return nodes;
}

class SystemDeviceEnumerator : public DeviceEnumerator {
public:
    // The list is taken once, here. Indexes stay valid for the object's life, and a device plugged
    // in later needs a new enumerator.
    SystemDeviceEnumerator()
    {
        for (const std::string& node : VideoNodes()) {
            std::string card;
            if (CapturesVideo(node, &card))
                Add(card.empty() ? node : card, CaptureDevice::Kind::V4l2, node);
        }
        const char* pattern = std::getenv(kTestPatternVariable);
        // Checked before the name is put together, since an unset variable gives a null pointer
        // that cannot be joined to a string.
        if (IsTestPattern(pattern))
            Add(std::string("Test pattern (") + pattern + ")", CaptureDevice::Kind::TestPattern, pattern);
    }

    int Count() const override { return static_cast<int>(m_devices.size()); }

    // Either output may be null if the caller does not want it; a bad index leaves both untouched.
    int GetDevice(int index, std::string* name, std::shared_ptr<const CaptureDevice>* device) const override
    {
        if (index < 0 || index >= Count())
            return kInvalidArg;
        if (name)
            *name = m_devices[static_cast<size_t>(index)].name;
        if (device)
            *device = m_devices[static_cast<size_t>(index)].device;
        return kOk;
    }

private:
    void Add(std::string name, CaptureDevice::Kind kind, std::string location)
    {
        // Filled in while still writable, then stored as a pointer to const, so callers sharing
        // the device cannot change it.
        auto device = std::make_shared<CaptureDevice>();
        device->kind = kind;
        device->location = std::move(location);
        m_devices.push_back({std::move(name), std::move(device)});
    }

    std::vector<Listed> m_devices;
};

} // namespace

// Returns null if GStreamer cannot be set up. No devices at all is not a failure: the enumerator
// then has a count of 0.
std::unique_ptr<DeviceEnumerator> dsvCreateXDSVideoEnumer()
{
    if (!EnsureGstreamer())
        return nullptr;
    return std::make_unique<SystemDeviceEnumerator>();
}

} // namespace framegrab
