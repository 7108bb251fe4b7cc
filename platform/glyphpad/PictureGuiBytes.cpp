/*
 * Keeps two process-wide totals of the picture bytes read and hashed on the GUI thread; notes from
 * other threads are dropped.
 */
#include "PictureGuiBytes.h"

#include <atomic>

#include <wx/thread.h>

namespace glyphpad {
namespace {
struct Counters {
    std::atomic<unsigned long long> read{0};
    std::atomic<unsigned long long> hashed{0};
};

Counters& GuiCounters() {
    static Counters counters;
    return counters;
}
}  // namespace

void NotePictureBytesRead(size_t bytes) {
    if (wxThread::IsMain()) GuiCounters().read += bytes;
}

void NotePictureBytesHashed(size_t bytes) {
    if (wxThread::IsMain()) GuiCounters().hashed += bytes;
}

PictureGuiBytes GuiPictureBytes() {
    // The totals are loaded one after the other, not as one snapshot.
    PictureGuiBytes bytes;
    bytes.read = GuiCounters().read;
    bytes.hashed = GuiCounters().hashed;
    return bytes;
}

}  // namespace glyphpad
