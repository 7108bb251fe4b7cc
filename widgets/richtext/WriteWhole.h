#pragma once
// Writing a byte string whole to an open file, through interrupted writes.
#include <cerrno>
#include <string>

#include <unistd.h>

namespace richtext {

/// Writes all of `bytes` to `fd`; false when a write fails or writes nothing.
inline bool WriteWhole(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace richtext
