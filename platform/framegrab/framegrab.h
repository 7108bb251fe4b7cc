#pragma once
// framegrab: capture devices, capture pipelines and renderers whose pictures
// are drawn into X child windows placed inside windows of another program.
// Results follow one convention: 0 on success, a negative code on failure.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace framegrab {

constexpr int kOk = 0;
constexpr int kFail = static_cast<int>(0x80004005);
constexpr int kInvalidArg = static_cast<int>(0x80070057);

/// The picture format a renderer is prepared for ("YUY2").
constexpr uint32_t kFourccYuy2 = 0x32595559;

/// One picture handed across the library: the data is borrowed, never kept.
struct MediaSample {
    const uint8_t* data = nullptr;
    size_t length = 0;
    int64_t mediaTime = 0; ///< 100 ns units
};

/// Receives every captured frame, on the capture pipeline's own thread.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual int OnFrame(const MediaSample& sample) = 0;
};

/// A picture window: an X child window of its own that is placed inside an
/// owner window (an X id of any program); owner 0 takes it back to the root.
class VideoWindow {
public:
    virtual ~VideoWindow() = default;
    virtual int SetOwner(unsigned long owner) = 0;
    virtual int SetVisible(bool visible) = 0;
    virtual int SetPosition(int x, int y, int width, int height) = 0;
    /// The X id of the picture window itself.
    virtual unsigned long Handle() const = 0;
};

/// What names one capture device: a V4L2 device node or a test pattern.
struct CaptureDevice {
    enum class Kind { V4l2, TestPattern };
    Kind kind = Kind::V4l2;
    std::string location; ///< device node, or the pattern's name
};

/// The capture devices of the machine, in a stable order.
class DeviceEnumerator {
public:
    virtual ~DeviceEnumerator() = default;
    virtual int Count() const = 0;
    virtual int GetDevice(int index, std::string* name, std::shared_ptr<const CaptureDevice>* device) const = 0;
};

/// One capture pipeline: frames go to the frame sink (I420) and to a preview.
class SourceContainer {
public:
    virtual ~SourceContainer() = default;
    virtual int Open(const CaptureDevice& device, int width, int height, int frameRate, int flags) = 0;
    virtual int Run(bool run) = 0;
    virtual VideoWindow* Window() = 0;
    /// Sets or (null) clears the sink; once it returns no call reaches the old sink.
    virtual int SetFrameSink(FrameSink* sink, int* cookie) = 0;
    virtual int GetCaptureSize(int* width, int* height) const = 0;
};

/// One renderer: pictures pushed in are drawn into its window.
class RendererContainer {
public:
    virtual ~RendererContainer() = default;
    virtual int Run() = 0;
    virtual int Stop() = 0;
    /// Draws one picture; the data has been copied when this returns.
    virtual int Render(const MediaSample& sample, int flags) = 0;
    virtual int Prepare(int width, int height, uint32_t fourcc, int flags) = 0;
    virtual VideoWindow* Window() = 0;
};

/// Factories: null means the facility is not available.
std::unique_ptr<DeviceEnumerator> dsvCreateXDSVideoEnumer();
std::unique_ptr<SourceContainer> dsvCreateSourceObject();
std::unique_ptr<RendererContainer> dsvCreateRendererObject();

/// The client size of any X window (of any program); false when it is gone.
bool ClientSize(unsigned long window, int* width, int* height);

/// The environment variable that adds a test-pattern capture device.
constexpr const char* kTestPatternVariable = "TALVIX_VIDEO_TEST_PATTERN";

} // namespace framegrab
