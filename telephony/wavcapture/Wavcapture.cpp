/*
 * The library's C entry points, each a thin call into one shared SoundRecorder. Arguments go from
 * C strings to std::string, and failures are printed to standard output rather than returned,
 * since the result is 0 either way.
 */
#include "Wavcapture.h"

#include "SoundRecorder.h"

#include <cstdio>
#include <exception>

namespace {

wavcapture::SoundRecorder& Recorder()
{
    // Built on the first call that needs it and kept until the process exits, when its destructor
    // ends a recording still running.
    static wavcapture::SoundRecorder recorder(wavcapture::MakeAlsaMixerOpener(), [](const std::string& text) {
        std::printf("[Record Failure] %s\n", text.c_str());
        std::fflush(stdout);
    });
    return recorder;
}

// A null pointer becomes an empty string, as constructing std::string from null is undefined.
std::string Text(const char* text) { return text ? text : ""; }

/// The exports answer 0 whatever happens; nothing may leave them as an exception.
template <typename Action>
int Guarded(Action action)
{
    try {
        action();
    } catch (const std::exception& error) {
        std::printf("[Record Failure] %s\n", error.what());
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int nWavcapture = 0;

CWavcapture::CWavcapture() = default;
CWavcapture& CWavcapture::operator=(const CWavcapture& other)
{
    m_value = other.m_value;
    return *this;
}

int fnWavcaptureStart(const char* path, const char* deviceName)
{
    return Guarded([&] { Recorder().Start(Text(path), Text(deviceName)); });
}

int fnWavcaptureStop()
{
    return Guarded([] { Recorder().Stop(); });
}

int fnQRecorderOption(const char*, const char* deviceName)
{
    return Guarded([&] { Recorder().SelectMicrophone(Text(deviceName)); });
}
