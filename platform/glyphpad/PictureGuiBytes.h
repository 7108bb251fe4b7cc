#pragma once
// Bytes of pictures read or hashed on the GUI thread: the picture code keeps
// both off it (a 16 x 16 picture may carry 8 MB). Counted so that tests and
// benchmarks can hold it to that.
#include <cstddef>

namespace glyphpad {

struct PictureGuiBytes {
    unsigned long long read = 0;
    unsigned long long hashed = 0;
};

/// Notes `bytes` of a picture read from a file (or hashed) by the picture
/// code; only what the GUI thread does is counted. Any thread.
void NotePictureBytesRead(size_t bytes);
void NotePictureBytesHashed(size_t bytes);
/// What the GUI thread read and hashed of pictures since the process began.
PictureGuiBytes GuiPictureBytes();

}  // namespace glyphpad
