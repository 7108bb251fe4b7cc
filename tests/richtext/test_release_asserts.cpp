// The released client's wx assertion handler, under a display where wx's
// own handler would open its modal dialog and stop the test: one line per
// place an assertion fails at, and the code after it runs on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/debug.h>
#include <wx/bitmap.h>

#include "ReleaseAsserts.h"
#include "event_pump.h"

namespace {

/// Sends standard error to a file while alive; the lines written meanwhile.
class StderrCapture {
public:
    // mkstemp fills in the X's, so the path has to be a writable array. The flush sends what is
    // already buffered to the real standard error before the descriptor is switched.
    StderrCapture() {
        char path[] = "/tmp/talvix-asserts-XXXXXX";
        m_file = mkstemp(path);
        m_path = path;
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file, STDERR_FILENO);
    }
    ~StderrCapture() {
        Restore();
        close(m_file);
        unlink(m_path.c_str());
    }
    // Ends the capture before reading, so buffered lines are in the file and what is written later
    // goes to the real standard error.
    std::vector<std::string> Lines() {
        Restore();
        std::ifstream in(m_path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    // Runs once: m_saved turns -1, so the destructor's call after Lines() does nothing.
    void Restore() {
        if (m_saved < 0) return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }
    int m_file = -1;
    int m_saved = -1;
    std::string m_path;
};

// Counts lines that hold `part`, not its occurrences: a comparison adds 0 or 1 for a line.
size_t CountWith(const std::vector<std::string>& lines, const std::string& part) {
    size_t n = 0;
    for (const std::string& line : lines) n += line.find(part) != std::string::npos;
    return n;
}

// Gives repeated failures one file and line, which makes them one place.
void FailAt(const char* why) {
    wxFAIL_MSG(why);
}

}  // namespace

TEST(ReleaseAsserts, EachPlaceIsWrittenOnceAndTheCodeAfterItRuns) {
    // Setting a handler returns the previous one, so it is swapped out and put back to learn which
    // to restore at the end.
    const wxAssertHandler_t old = wxSetAssertHandler(nullptr);
    wxSetAssertHandler(old);
    std::vector<std::string> lines;
    int ranOn = 0;
    bool answered = false;
    {
        StderrCapture capture;
        talvix::host::LogAssertionsOnce();
        for (int i = 0; i < 5; ++i) {
            FailAt("one place, five times");
            ++ranOn;
        }
        wxASSERT_MSG(ranOn < 0, "another place");
        ++ranOn;
        // The join comes before the next use of ranOn, so the plain counter needs no lock.
        std::thread([&] {
            wxFAIL_MSG("from a worker thread");
            ++ranOn;
        }).join();
        // One of wx's own assertions.
        if (wxBitmap().GetWidth() < 0) ++ranOn;
        wxTheApp->CallAfter([&] { answered = true; });
        EXPECT_TRUE(talvix::test::PumpUntil([&] { return answered; }));
        // Read while capture lives, as its destructor removes the file.
        lines = capture.Lines();
    }
    wxSetAssertHandler(old);
    // Five from the loop, one after the assert, one in the thread, and one because the invalid
    // bitmap's width is negative.
    EXPECT_EQ(ranOn, 8);
    EXPECT_EQ(CountWith(lines, "wx assertion failed at "), 4u) << ::testing::PrintToString(lines);
    EXPECT_EQ(CountWith(lines, "bitmap.cpp:"), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(CountWith(lines, "one place, five times"), 1u);
    EXPECT_EQ(CountWith(lines, "another place"), 1u);
    EXPECT_EQ(CountWith(lines, "from a worker thread"), 1u);
    // The fourth place lies in wx's bitmap.cpp.
    EXPECT_EQ(CountWith(lines, "test_release_asserts.cpp:"), 3u) << "file and line of each place";
}
