/*
 * Any negative number counts as empty here, and a move hands the descriptor over and leaves -1
 * behind, so the moved-from object closes nothing.
 */
#pragma once
/// A file descriptor with one owner: closed when the owner ends.

#include <unistd.h>

#include <utility>

namespace sipua {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) {
            // Closes the descriptor held so far before taking the other's; without the self-check,
            // a self-move would close it and end up empty.
            Reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    void Reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

} // namespace sipua
