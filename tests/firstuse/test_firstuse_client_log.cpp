// The client's log target: what wx would show as boxes becomes bounded lines
// on standard error, whatever a page or a peer puts into them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <wx/log.h>

#include "ClientLog.h"

using talvix::host::ClientLog;

namespace {

/// Standard error sent to a file while the object lives.
class CapturedStderr {
public:
    CapturedStderr() {
        // mkstemp writes the real name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/talvix-client-log-XXXXXX";
        const int fd = mkstemp(pattern);
        // On failure m_path stays empty and m_saved stays -1, so Restore() and the destructor do
        // nothing and Text() returns an empty string.
        if (fd < 0) return;
        m_path = pattern;
        // Flushed before the swap so that text buffered earlier goes to the real standard error,
        // not into the file.
        std::fflush(stderr);
        m_saved = dup(2);
        dup2(fd, 2);
        close(fd);
    }
    ~CapturedStderr() {
        Restore();
        if (!m_path.empty()) unlink(m_path.c_str());
    }
    // A copy would hold the same saved descriptor and path, and both objects would close and
    // unlink them.
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    /// What was written, with standard error given back.
    std::string Text() {
        Restore();
        std::ifstream in(m_path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    void Restore() {
        // Text() and the destructor both come through here; -1 makes the second call do nothing.
        if (m_saved < 0) return;
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }
    std::string m_path;
    int m_saved = -1;
};

// Counts matches that do not overlap. The part must not be empty, or the search would never move
// forward.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

}  // namespace

TEST(ClientLog, ALineIsOneBoundedLineOfItsOwn) {
    // The expected text reports 4000 characters left out of 5000, so this row holds only while
    // kMaxLineChars is 1000.
    const std::string longText(5000, 'x');
    // In the forged row the newline becomes one space, and the carriage return and escape become
    // one each, hence two spaces before "[2J".
    const struct {
        const char* name;
        wxLogLevel level;
        wxString text;
        std::string expected;
    } cases[] = {
        {"a warning", wxLOG_Warning, "Refused a page's request to close its window.",
         "talvix: warning: Refused a page's request to close its window."},
        {"an error", wxLOG_Error, "cannot save", "talvix: error: cannot save"},
        {"a forged second line", wxLOG_Warning, "a\ntalvix: error: forged\r\x1b[2J",
         "talvix: warning: a talvix: error: forged  [2J"},
        {"a long text", wxLOG_Message, wxString(longText),
         "talvix: info: " + std::string(ClientLog::kMaxLineChars, 'x') + " [4000 more characters]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClientLog::Format(c.level, c.text).utf8_string(), c.expected);
    }
}

TEST(ClientLog, AFloodOfLinesIsBoundedPerSecondAndNeverABox) {
    CapturedStderr captured;
    wxLog* previous = wxLog::SetActiveTarget(new ClientLog);
    const auto began = std::chrono::steady_clock::now();
    const int sent = 20 * ClientLog::kMaxLinesPerSecond;
    for (int i = 0; i < sent; ++i) wxLogWarning("Refused a page's request to close its window.");
    wxLog::FlushActive();
    // The cast drops fractions: a run of 0.4 seconds gives 0, and the upper bound below becomes
    // one second's quota.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began);
    // Ending the target says how many of the last second's lines were left out.
    delete wxLog::SetActiveTarget(previous);
    // Read only after the target is deleted, so the closing count of omitted lines is in the file.
    const std::string text = captured.Text();
    const size_t written = Count(text, "talvix: warning: Refused a page's request");
    EXPECT_GE(written, static_cast<size_t>(ClientLog::kMaxLinesPerSecond));
    EXPECT_LE(written, static_cast<size_t>(ClientLog::kMaxLinesPerSecond) * (seconds.count() + 1));
    EXPECT_GE(Count(text, "log lines left out"), 1u) << text.substr(0, 400);
}
