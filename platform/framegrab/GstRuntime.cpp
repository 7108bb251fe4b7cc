// GStreamer set-up shared by the capture and render pipelines.
#include "GstRuntime.h"

#include <cstdio>
#include <mutex>

namespace framegrab {

bool EnsureGstreamer()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        GError* error = nullptr;
        ready = gst_init_check(nullptr, nullptr, &error);
        if (!ready) {
            std::fprintf(stderr, "framegrab: GStreamer unavailable: %s\n", error ? error->message : "?");
            g_clear_error(&error);
        }
    });
    return ready;
}

GstElement* MakeElement(const char* factory, const char* name)
{
    GstElement* element = gst_element_factory_make(factory, name);
    if (!element)
        std::fprintf(stderr, "framegrab: GStreamer element %s missing\n", factory);
    return element;
}

bool ChangeState(GstElement* pipeline, GstState state)
{
    // Live pipelines finish PAUSED and PLAYING only with their first picture
    // (a renderer's may be long in coming): failures show at once, so there
    // is nothing to wait for.
    return gst_element_set_state(pipeline, state) != GST_STATE_CHANGE_FAILURE;
}

bool IsTestPattern(const char* pattern)
{
    if (!pattern || !*pattern || !EnsureGstreamer())
        return false;
    GstElement* source = gst_element_factory_make("videotestsrc", nullptr);
    if (!source)
        return false;
    GParamSpec* property = g_object_class_find_property(G_OBJECT_GET_CLASS(source), "pattern");
    bool known = false;
    if (property && G_IS_PARAM_SPEC_ENUM(property)) {
        GEnumClass* values = G_PARAM_SPEC_ENUM(property)->enum_class;
        known = g_enum_get_value_by_nick(values, pattern) != nullptr;
    }
    gst_object_unref(source);
    return known;
}

} // namespace framegrab
