// Test support of the phone API library.
#include "CallApiTestSupport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "CommandFrame.h"
#include "FrameAssembler.h"

namespace callapi::test {

TestListener::TestListener()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(8889);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Another test run may hold the port for a moment.
    for (int i = 0; i < 50; ++i) {
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && ::listen(fd, 5) == 0) {
            m_listen = fd;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (m_listen < 0) {
        std::fprintf(stderr, "test listener: cannot listen on 127.0.0.1:8889: %s\n", std::strerror(errno));
        ::close(fd);
        return;
    }
    m_thread = std::thread([this] { Run(); });
}

TestListener::~TestListener()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    if (m_thread.joinable())
        m_thread.join();
    if (m_client >= 0)
        ::close(m_client);
    if (m_listen >= 0)
        ::close(m_listen);
}

void TestListener::Run()
{
    FrameAssembler assembler;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_stop)
                return;
        }
        const int fd = m_client >= 0 ? m_client : m_listen;
        pollfd p {fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        if (m_client < 0) {
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                std::lock_guard<std::mutex> lock(m_lock);
                m_client = client;
                m_connected = true;
                m_connectedAt = std::chrono::steady_clock::now();
                m_changed.notify_all();
            }
            continue;
        }
        uint8_t buffer[4096];
        const ssize_t n = ::recv(m_client, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_closed = true;
                m_changed.notify_all();
            }
            // Keep the descriptor until the end: later writes then fail quietly.
            for (;;) {
                {
                    std::lock_guard<std::mutex> lock(m_lock);
                    if (m_stop)
                        return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        const auto now = std::chrono::steady_clock::now();
        assembler.Feed(buffer, static_cast<size_t>(n), [&](const uint8_t* data, int length) {
            CommandFrame frame;
            Received r;
            r.kind = frame.Parse(data, length);
            r.code = frame.GetCode();
            r.sequence = frame.GetSequence();
            r.body = frame.GetBody();
            r.when = now;
            std::lock_guard<std::mutex> lock(m_lock);
            m_frames.push_back(r);
            m_changed.notify_all();
        });
    }
}

bool TestListener::WaitClient(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_connected; });
}

std::chrono::steady_clock::time_point TestListener::ConnectedAt()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_connectedAt;
}

namespace {

bool IsKeepAlive(const Received& r)
{
    return r.kind == FRAME_HANDSHAKE || (r.kind == FRAME_COMMAND && r.body == "options\\5");
}

}  // namespace

std::string TestListener::NextCommand(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    std::string body = "<none>";
    m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        while (m_taken < m_frames.size()) {
            const Received& r = m_frames[m_taken++];
            if (r.kind == FRAME_COMMAND && !IsKeepAlive(r)) {
                body = r.body;
                return true;
            }
        }
        return false;
    });
    return body;
}

bool TestListener::NoCommandFor(int ms)
{
    return NextCommand(ms) == "<none>";
}

std::vector<Received> TestListener::Frames()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_frames;
}

bool TestListener::WaitClosed(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_closed; });
}

bool TestListener::Write(const std::string& bytes)
{
    int fd;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        fd = m_client;
    }
    return fd >= 0 && ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::string TestListener::EventFrame(int code, const std::string& text)
{
    int length = 0;
    const auto frame = BuildCommandFrame(text.data(), static_cast<int>(text.size()), kFrameMarker, kNextSequence,
                                         FRAME_EVENT, static_cast<uint8_t>(code), &length);
    return std::string(reinterpret_cast<const char*>(frame->Data()), frame->Size());
}

std::string TestListener::StateFrame(int state)
{
    int length = 0;
    const auto frame = BuildCommandFrame(nullptr, 0, kFrameMarker, kNextSequence, FRAME_STATE,
                                         static_cast<uint8_t>(state), &length);
    return std::string(reinterpret_cast<const char*>(frame->Data()), frame->Size());
}

void TestListener::CloseClient()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_client >= 0)
        ::shutdown(m_client, SHUT_RDWR);
}

LoadedLibrary::LoadedLibrary(const std::string& softphone)
{
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/talvix-callapi-XXXXXX";
    if (!::mkdtemp(tmpl))
        return;
    m_dir = tmpl;
    m_path = m_dir + "/libcallapi.so";
    std::error_code error;
    fs::copy_file(CALLAPI_LIBRARY, m_path, error);
    if (!softphone.empty())
        fs::copy_file(softphone, m_dir + "/sipagent", error);
    m_handle = ::dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        std::fprintf(stderr, "dlopen: %s\n", ::dlerror());
}

LoadedLibrary::~LoadedLibrary()
{
    Unload();
    std::error_code error;
    if (!m_dir.empty())
        std::filesystem::remove_all(m_dir, error);
}

void* LoadedLibrary::Symbol(const char* name) const
{
    return m_handle ? ::dlsym(m_handle, name) : nullptr;
}

bool LoadedLibrary::Unload()
{
    if (!m_handle)
        return true;
    ::dlclose(m_handle);
    m_handle = nullptr;
    void* still = ::dlopen(m_path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (still) {
        ::dlclose(still);
        return false;
    }
    return true;
}

}  // namespace callapi::test
