#pragma once
// Runs the test desk-phone service (deskphone-service) beside a test and
// collects its log lines.
//
//   talvix::test::DeskphoneService service;
//   ASSERT_TRUE(service.Start()) << service.Error();
//   ... initDeskcall("127.0.0.1", service.Port(), "127.0.0.1") ...
//   ASSERT_TRUE(service.WaitLine("line=login"));
#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace talvix::test {

class DeskphoneService {
public:
    DeskphoneService() = default;
    ~DeskphoneService();
    DeskphoneService(const DeskphoneService&) = delete;
    DeskphoneService& operator=(const DeskphoneService&) = delete;

    /// Starts the service on a free loopback port; false (Error set) when it did not come up.
    bool Start();
    int Port() const { return m_port; }
    const std::string& Error() const { return m_error; }
    /// Writes one command line (see deskphone_service.cpp).
    void Send(const std::string& line);
    /// The log lines so far.
    std::vector<std::string> Lines() const;
    /// The log lines that contain `part`.
    std::vector<std::string> LinesWith(const std::string& part) const;
    /// Runs the wx event loop until the log holds a line containing `part`
    /// (at least `count` of them).
    bool WaitLine(const std::string& part, size_t count = 1) const;

private:
    void ReadOutput(int fd);

    pid_t m_pid = -1;
    int m_in = -1;
    int m_port = 0;
    std::string m_error;
    std::thread m_reader;
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
};

}  // namespace talvix::test
