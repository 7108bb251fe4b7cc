// A client of the command socket for tests that run it as another user:
//   sipagent_probe WAIT_MS [COMMAND...]
// connects to 127.0.0.1:8889 (retrying while the program may still start),
// sends the commands, then
// waits up to WAIT_MS for the server to end the connection.
// Exit status: 0 ended by the server, 3 still open, 1 no connection.
#include "CommandFrame.h"
#include "wait_limits.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const int waitMs = std::atoi(argv[1]);
    int fd = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(talvix::test::kSlowWaitMs);
    while (fd < 0 && std::chrono::steady_clock::now() < end) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(8889);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
            ::close(fd);
            fd = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (fd < 0)
        return 1;
    for (int i = 2; i < argc; ++i) {
        const std::string body = argv[i];
        int length = 0;
        const auto frame = BuildCommandFrame(body.data(), static_cast<int>(body.size()), kFrameMarker, kNextSequence,
                                             FRAME_COMMAND, 0, &length);
        if (::send(fd, frame->Data(), static_cast<size_t>(length), MSG_NOSIGNAL) != length)
            break;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    char buf[512];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return 3;
        pollfd p {fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        if (n <= 0) {
            std::printf("closed\n");
            return 0;
        }
    }
}
