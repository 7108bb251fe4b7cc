#include "Journal.h"

#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace talvix {

void JournalNote(const std::string& line) {
    const char* path = std::getenv("TALVIX_JOURNAL");
    if (!path || !*path) return;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string text = line + "\n";
    ssize_t written = ::write(fd, text.data(), text.size());
    (void)written;  // a journal that cannot be written is simply incomplete
    ::close(fd);
}

}  // namespace talvix
