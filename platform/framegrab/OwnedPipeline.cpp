// One GStreamer pipeline with its bus drained and its end made safe.
#include "OwnedPipeline.h"

#include "GstRuntime.h"

#include <gst/video/videooverlay.h>

#include <cstdio>

namespace framegrab {

namespace {

// Runs on whichever thread posts the message, so it touches nothing but the message and the name
// it was given.
GstBusSyncReply DrainBus(GstBus* /*bus*/, GstMessage* message, gpointer name)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        std::fprintf(stderr, "framegrab: %s: %s\n", static_cast<const char*>(name), error ? error->message : "?");
        g_clear_error(&error);
    }
    return GST_BUS_DROP; // nobody pops the bus; keep it from growing
}

} // namespace

// `name` is kept as a bare pointer for DrainBus, so it must outlive the pipeline; a string literal
// does. gst_pipeline_get_bus hands out a reference of its own, hence the unref.
OwnedPipeline::OwnedPipeline(const char* name) : m_pipeline(gst_pipeline_new(name))
{
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
    gst_bus_set_sync_handler(bus, DrainBus, const_cast<char*>(name), nullptr);
    gst_object_unref(bus);
}

OwnedPipeline::~OwnedPipeline()
{
    // An element must reach NULL before its last reference goes; the change also ends the
    // streaming threads.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    gst_object_unref(m_pipeline);
}

bool OwnedPipeline::AddChain(std::initializer_list<GstElement*> chain)
{
    bool complete = true;
    for (GstElement* element : chain)
        complete = complete && element;
    if (!complete) {
        // Elements fresh from a factory carry a floating reference: ref_sink makes it a real one,
        // and the unref then frees the element. One with a parent belongs to its bin and is left
        // alone.
        for (GstElement* element : chain)
            if (element && !GST_OBJECT_PARENT(element))
                gst_object_unref(gst_object_ref_sink(element));
        return false;
    }
    GstElement* previous = nullptr;
    for (GstElement* element : chain) {
        // An element that already has a parent is only linked, so a chain can start from an
        // element of an earlier one.
        if (!GST_OBJECT_PARENT(element))
            gst_bin_add(GST_BIN(m_pipeline), element);
        if (previous && !gst_element_link(previous, element))
            return false;
        previous = element;
    }
    return true;
}

GstElement* MakeWindowSink(unsigned long window)
{
    GstElement* sink = MakeElement("ximagesink");
    if (!sink)
        return nullptr;
    // With sync off a picture is drawn on arrival instead of waiting for its timestamp.
    g_object_set(sink, "sync", FALSE, nullptr);
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink), window);
    return sink;
}

} // namespace framegrab
