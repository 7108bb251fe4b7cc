#include "SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <glib-unix.h>
#include <glib.h>

namespace talvix::shell {
namespace {

/// How long a second start waits for the running client's answer.
constexpr int kAnswerWaitMs = 3000;
/// Requests closer together than this are one (a start script run in a loop).
constexpr long long kRequestSpacingMs = 250;

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// The socket's address; false when the path is too long for one.
bool AddressOf(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof(address->sun_path)) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

/// Asks the owner listening at `path` to come forward; true once it answered.
bool AskOwner(const std::string& path) {
    sockaddr_un address;
    if (!AddressOf(path, &address)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool answered = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        // The owner answers with one byte once it has taken the request, or
        // closes at once when its main loop is gone.
        pollfd p{fd, POLLIN, 0};
        char byte = 0;
        answered = poll(&p, 1, kAnswerWaitMs) == 1 && read(fd, &byte, 1) == 1;
    }
    close(fd);
    return answered;
}

int Listen(const std::string& path) {
    sockaddr_un address;
    if (!AddressOf(path, &address)) return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    // A socket file left by an owner that ended: the lock says none runs now.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::Claim(const std::string& folder, std::function<void()> comeForward,
                                                      Outcome* outcome) {
    *outcome = Outcome::Owner;
    if (folder.empty()) return nullptr;
    const int lock = open((folder + "/instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) return nullptr;
    const std::string socketPath = folder + "/instance.sock";
    int taken = 0;
    do {
        taken = flock(lock, LOCK_EX | LOCK_NB);
    } while (taken != 0 && errno == EINTR);
    if (taken != 0) {
        const bool busy = errno == EWOULDBLOCK;
        close(lock);
        // A folder whose lock cannot be had for another reason (a file
        // system without locks) is not held by anyone: the client runs.
        if (busy) *outcome = AskOwner(socketPath) ? Outcome::Forwarded : Outcome::OwnerSilent;
        return nullptr;
    }
    const int listener = Listen(socketPath);
    return std::unique_ptr<SingleInstance>(new SingleInstance(lock, listener, socketPath, std::move(comeForward)));
}

SingleInstance::SingleInstance(int lock, int listener, std::string socketPath, std::function<void()> comeForward)
    : m_lock(lock), m_listener(listener), m_socketPath(std::move(socketPath)), m_comeForward(std::move(comeForward)) {
    if (m_listener >= 0)
        m_source = g_unix_fd_add(m_listener, G_IO_IN, reinterpret_cast<GUnixFDSourceFunc>(&SingleInstance::OnRequest),
                                 this);
}

SingleInstance::~SingleInstance() {
    if (m_source != 0) g_source_remove(m_source);
    if (m_listener >= 0) {
        close(m_listener);
        unlink(m_socketPath.c_str());
    }
    // Closing the descriptor lets the next client have the folder.
    close(m_lock);
}

int SingleInstance::OnRequest(int fd, unsigned int, void* self) {
    auto* instance = static_cast<SingleInstance*>(self);
    // Every waiting connection is taken; each is answered with one byte and closed.
    int taken = 0;
    while (taken < 16) {
        const int peer = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0) break;
        ++taken;
        const char answer = '1';
        [[maybe_unused]] const ssize_t sent = send(peer, &answer, 1, MSG_NOSIGNAL);
        close(peer);
    }
    const long long now = NowMs();
    if (taken > 0 && now - instance->m_lastRequestMs >= kRequestSpacingMs) {
        instance->m_lastRequestMs = now;
        if (instance->m_comeForward) instance->m_comeForward();
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace talvix::shell
