#pragma once
// Owns one GStreamer pipeline: its bus is drained synchronously (errors are
// logged), and it is taken to NULL before it is released.
#include <gst/gst.h>

#include <initializer_list>

namespace framegrab {

class OwnedPipeline {
public:
    explicit OwnedPipeline(const char* name);
    ~OwnedPipeline();
    OwnedPipeline(const OwnedPipeline&) = delete;
    OwnedPipeline& operator=(const OwnedPipeline&) = delete;

    GstElement* get() const { return m_pipeline; }
    /// Adds the elements (taking them) and links them in order; false when
    /// one is missing or a link fails.
    bool AddChain(std::initializer_list<GstElement*> chain);

private:
    GstElement* m_pipeline;
};

/// Draws into a picture window through ximagesink; null without the plug-in.
GstElement* MakeWindowSink(unsigned long window);

} // namespace framegrab
