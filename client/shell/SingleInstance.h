#pragma once
// One client per settings folder: a second start of the program for the
// same user asks the running client to bring its main window forward and
// ends, instead of a second client writing the same settings and records.
#include <functional>
#include <memory>
#include <string>

namespace talvix::shell {

/// Held by the client that owns the settings folder for its whole run: a
/// lock on "instance.lock" in the folder (released by the system when the
/// process ends, however it ends) and a listening socket "instance.sock"
/// beside it. A connection to the socket is a request to come forward;
/// nothing is read from it (the folder is the user's alone, 0700).
class SingleInstance {
public:
    enum class Outcome {
        /// This process owns the folder now.
        Owner,
        /// Another client owns it and was asked to come forward.
        Forwarded,
        /// Another client owns it and did not take the request.
        OwnerSilent,
    };

    /// Claims `folder` for this process; `comeForward` runs on the GUI
    /// thread's main loop for each request (a few a second at most).
    /// Without a folder or a lock the client runs as before (Owner, nothing held).
    static std::unique_ptr<SingleInstance> Claim(const std::string& folder, std::function<void()> comeForward,
                                                 Outcome* outcome);

    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

private:
    SingleInstance(int lock, int listener, std::string socketPath, std::function<void()> comeForward);
    static int OnRequest(int fd, unsigned int condition, void* self);

    int m_lock = -1;
    int m_listener = -1;
    unsigned int m_source = 0;
    std::string m_socketPath;
    std::function<void()> m_comeForward;
    long long m_lastRequestMs = 0;
};

}  // namespace talvix::shell
