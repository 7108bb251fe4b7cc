// Renderer: YUY2 pictures pushed into appsrc -> videoconvert -> ximagesink
// drawing into the renderer's picture window.
#include "framegrab.h"

#include "ChildVideoWindow.h"
#include "OwnedPipeline.h"
#include "GstRuntime.h"

#include <gst/app/gstappsrc.h>
#include <gst/video/videooverlay.h>

namespace framegrab {

namespace {

// Prepare comes first and succeeds once; Run, Stop and Render return kFail until it has. After
// that Render copies each picture into appsrc, and the pipeline's own thread draws it.
class PictureRenderer : public RendererContainer {
public:
    ~PictureRenderer() override
    {
        // The callback holds a bare pointer to the sink, so it is cleared before the pipeline
        // frees that sink. The pipeline in turn goes before the window it draws into.
        if (m_window)
            m_window->SetOnShown(nullptr);
        m_pipeline.reset();
    }

    int Prepare(int width, int height, uint32_t fourcc, int /*flags*/) override
    {
        // Two neighbouring YUY2 pixels share their colour in four bytes, so the width must be
        // even. An even width also makes each row a multiple of four bytes, GStreamer's row
        // alignment: 6 pixels take 12 bytes with no padding, as m_frameBytes assumes.
        if (width <= 0 || height <= 0 || width % 2 || fourcc != kFourccYuy2)
            return kInvalidArg;
        if (m_pipeline)
            return kFail; // one picture format per renderer
        m_window = ChildVideoWindow::Create(width, height);
        if (!m_window)
            return kFail;
        m_pipeline = std::make_unique<OwnedPipeline>("framegrab-render");
        m_source = MakeElement("appsrc");
        if (m_source) {
            GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "YUY2", "width", G_TYPE_INT,
                                                width, "height", G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION,
                                                0, 1, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
            // max-bytes is four pictures, 2457600 bytes at 640x480. With block off, a push does
            // not wait when that is reached.
            g_object_set(m_source, "caps", caps, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", TRUE,
                         "max-bytes", static_cast<guint64>(width) * height * 2 * 4, "block", FALSE, nullptr);
            gst_caps_unref(caps);
        }
        GstElement* sink = MakeWindowSink(m_window->Handle());
        // AddChain copes with a null from any of the three makers. Going to READY here makes a
        // sink that cannot open its display fail in Prepare rather than in Run. After a failure
        // m_pipeline is null again, so Prepare may be retried.
        if (!m_pipeline->AddChain({m_source, MakeElement("videoconvert"), sink})
            || !ChangeState(m_pipeline->get(), GST_STATE_READY)) {
            m_pipeline.reset();
            m_source = nullptr;
            return kFail;
        }
        m_window->SetOnShown([sink] { gst_video_overlay_expose(GST_VIDEO_OVERLAY(sink)); });
        m_frameBytes = static_cast<size_t>(width) * height * 2;
        return kOk;
    }

    int Run() override
    {
        return m_pipeline && ChangeState(m_pipeline->get(), GST_STATE_PLAYING) ? kOk : kFail;
    }

    int Stop() override
    {
        // The pipeline is kept, so Run can follow without another Prepare.
        return m_pipeline && ChangeState(m_pipeline->get(), GST_STATE_PAUSED) ? kOk : kFail;
    }

    int Render(const MediaSample& sample, int /*flags*/) override
    {
        if (!m_pipeline || !sample.data)
            return kFail;
        if (sample.length != m_frameBytes)
            return kInvalidArg; // a picture of another size would be read past its end
        GstBuffer* buffer = gst_buffer_new_memdup(sample.data, sample.length);
        // The push takes over the buffer whatever it returns, so there is no unref on failure.
        return gst_app_src_push_buffer(GST_APP_SRC(m_source), buffer) == GST_FLOW_OK ? kOk : kFail;
    }

    // Null before Prepare has made the window; the renderer keeps ownership.
    VideoWindow* Window() override { return m_window.get(); }

private:
    std::unique_ptr<ChildVideoWindow> m_window;
    std::unique_ptr<OwnedPipeline> m_pipeline;
    GstElement* m_source = nullptr; // owned by the pipeline
    size_t m_frameBytes = 0;
};

} // namespace

std::unique_ptr<RendererContainer> dsvCreateRendererObject()
{
    if (!EnsureGstreamer())
        return nullptr;
    return std::make_unique<PictureRenderer>();
}

} // namespace framegrab
