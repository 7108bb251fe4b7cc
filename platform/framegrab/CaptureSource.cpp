// Capture pipeline: device -> I420 at the asked size and rate -> the frame
// sink (appsink) and the preview window (ximagesink).
#include "framegrab.h"

#include "ChildVideoWindow.h"
#include "OwnedPipeline.h"
#include "GstRuntime.h"

#include <gst/app/gstappsink.h>
#include <gst/video/videooverlay.h>

#include <atomic>
#include <mutex>

namespace framegrab {

namespace {

// Open builds the pipeline and brings it to READY, Run switches it between playing and paused, and
// Close tears it down. Frames arrive in OnSample on a GStreamer thread, so the sink pointer is
// shared under m_sinkLock.
class CaptureSource : public SourceContainer {
public:
    // Members are destroyed last to first, so the sink lock would go before the pipeline. Closing
    // here stops the frames while everything OnSample uses still exists.
    ~CaptureSource() override { Close(); }

    int Open(const CaptureDevice& device, int width, int height, int frameRate, int /*flags*/) override
    {
        // I420 stores colour at half the width and height, so both must be even: 640x480 has
        // 320x240 colour planes, while 641x480 is refused. A refused call leaves the earlier
        // source open.
        if (width <= 0 || height <= 0 || frameRate <= 0 || width % 2 || height % 2)
            return kInvalidArg;
        Close();
        // The streaming threads come from GStreamer's pool and may have run
        // for an earlier source: they see this one through GStreamer's state
        // change, under GLib's locks, which the thread sanitizer cannot see.
        m_published.store(true, std::memory_order_release);
        m_width = width;
        m_height = height;
        // The window is kept from one Open to the next, so an owner and position already set stay
        // in force.
        if (!m_window)
            m_window = ChildVideoWindow::Create(width, height);
        m_pipeline = std::make_unique<OwnedPipeline>("framegrab-capture");
        if (!Build(device, width, height, frameRate) || !ChangeState(m_pipeline->get(), GST_STATE_READY)) {
            Close();
            return kFail;
        }
        if (m_window) {
            // The callback holds a bare pointer to an element the pipeline owns, so it must be
            // cleared before the pipeline goes.
            GstElement* preview = m_preview;
            m_window->SetOnShown([preview] { gst_video_overlay_expose(GST_VIDEO_OVERLAY(preview)); });
        }
        return kOk;
    }

    int Run(bool run) override
    {
        if (!m_pipeline)
            return kFail;
        // Stopping only pauses; the pipeline stays built and can be run again.
        return ChangeState(m_pipeline->get(), run ? GST_STATE_PLAYING : GST_STATE_PAUSED) ? kOk : kFail;
    }

    VideoWindow* Window() override { return m_window.get(); }

    int SetFrameSink(FrameSink* sink, int* cookie) override
    {
        // OnSample holds this lock while it calls the sink, so after the return the old sink is no
        // longer in use. Calling this from inside OnFrame would deadlock. A null sink drops the
        // frames.
        std::lock_guard<std::mutex> guard(m_sinkLock);
        m_sink = sink;
        if (cookie)
            *cookie = ++m_cookie;
        return kOk;
    }

    int GetCaptureSize(int* width, int* height) const override
    {
        if (!m_pipeline || !width || !height)
            return kFail;
        *width = m_width;
        *height = m_height;
        return kOk;
    }

private:
    bool Build(const CaptureDevice& device, int width, int height, int frameRate)
    {
        GstElement* source = nullptr;
        if (device.kind == CaptureDevice::Kind::TestPattern) {
            if (!IsTestPattern(device.location.c_str()))
                return false;
            source = MakeElement("videotestsrc");
            if (source) {
                // A live test source paces its frames by the clock, as a camera does, instead of
                // producing them as fast as they are taken.
                g_object_set(source, "is-live", TRUE, nullptr);
                gst_util_set_object_arg(G_OBJECT(source), "pattern", device.location.c_str());
            }
        } else {
            source = MakeElement("v4l2src");
            if (source)
                g_object_set(source, "device", device.location.c_str(), nullptr);
        }
        GstElement* filter = MakeElement("capsfilter");
        if (filter) {
            // Placed after the converters, these caps make them deliver exactly this format, size
            // and rate, whatever the device offers. A rate of 25 is written as the fraction 25/1.
            GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT,
                                                width, "height", G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION,
                                                frameRate, 1, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
            g_object_set(filter, "caps", caps, nullptr);
            // The filter took its own reference, so the one made here is released.
            gst_caps_unref(caps);
        }
        GstElement* tee = MakeElement("tee");
        if (!m_pipeline->AddChain({source, MakeElement("videoconvert"), MakeElement("videoscale"),
                                   MakeElement("videorate"), filter, tee}))
            return false;

        GstElement* appsink = MakeElement("appsink");
        if (appsink) {
            // Frames are handed over as they arrive, without waiting for their display time. If
            // the sink falls behind, at most two wait and the oldest is dropped.
            g_object_set(appsink, "sync", FALSE, "max-buffers", 2, "drop", TRUE, nullptr);
            GstAppSinkCallbacks callbacks {};
            callbacks.new_sample = &CaptureSource::OnSample;
            gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, this, nullptr);
        }
        if (!m_pipeline->AddChain({tee, MakeElement("queue"), appsink}))
            return false;

        // Without a display the preview has nowhere to go; capture still runs.
        m_preview = m_window ? MakeWindowSink(m_window->Handle()) : MakeElement("fakesink");
        // Drops the oldest waiting frame when full, so a slow preview cannot block the tee and
        // hold up the frame sink's branch.
        GstElement* queue = MakeElement("queue");
        if (queue)
            g_object_set(queue, "leaky", 2 /* downstream */, "max-size-buffers", 2, nullptr);
        return m_pipeline->AddChain({tee, queue, MakeElement("videoconvert"), m_preview});
    }

    static GstFlowReturn OnSample(GstAppSink* appsink, gpointer self)
    {
        GstSample* sample = gst_app_sink_pull_sample(appsink);
        if (!sample)
            return GST_FLOW_OK;
        auto* source = static_cast<CaptureSource*>(self);
        // The value is not needed; the acquire pairs with the release in Open and orders that
        // thread's earlier writes before this one's reads.
        source->m_published.load(std::memory_order_acquire);
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map {};
        if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            MediaSample frame;
            // Points into the mapped buffer, so it is valid only during OnFrame; a sink must copy
            // what it wants to keep.
            frame.data = map.data;
            frame.length = map.size;
            // Whole milliseconds of the monotonic clock, scaled to 100 ns units: 1234567
            // microseconds become 1234 ms, then 12340000.
            frame.mediaTime = static_cast<int64_t>(g_get_monotonic_time() / 1000) * 10000;
            {
                std::lock_guard<std::mutex> guard(source->m_sinkLock);
                if (source->m_sink)
                    source->m_sink->OnFrame(frame);
            }
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }

    void Close()
    {
        // Cleared first, so showing the window cannot reach a preview element that is being
        // destroyed.
        if (m_window)
            m_window->SetOnShown(nullptr);
        m_pipeline.reset(); // to NULL first: no frame arrives after this
        m_preview = nullptr;
    }

    std::unique_ptr<ChildVideoWindow> m_window;
    std::unique_ptr<OwnedPipeline> m_pipeline;
    GstElement* m_preview = nullptr; // owned by the pipeline
    int m_width = 0;
    int m_height = 0;
    std::mutex m_sinkLock;
    FrameSink* m_sink = nullptr;
    int m_cookie = 0;
    std::atomic<bool> m_published {false};
};

} // namespace

std::unique_ptr<SourceContainer> dsvCreateSourceObject()
{
    if (!EnsureGstreamer())
        return nullptr;
    return std::make_unique<CaptureSource>();
}

} // namespace framegrab
