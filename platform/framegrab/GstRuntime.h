#pragma once
// GStreamer set-up shared by the capture and render pipelines.
#include <gst/gst.h>

namespace framegrab {

/// Initialises GStreamer once per process; false when that failed.
bool EnsureGstreamer();

/// Makes one element, or null with a line on stderr naming the missing plug-in.
GstElement* MakeElement(const char* factory, const char* name = nullptr);

/// Moves a pipeline towards `state`; false when that failed.
bool ChangeState(GstElement* pipeline, GstState state);

/// True when `pattern` names one of the test source's patterns.
bool IsTestPattern(const char* pattern);

} // namespace framegrab
