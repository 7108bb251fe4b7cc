#pragma once
// Where the client's wx log lines go: one line each on standard error, the
// client's log, never a box. wx's own target would show every warning and
// error as a modal box, which a page or a peer can raise one after another.
#include <chrono>
#include <cstddef>

#include <wx/apptrait.h>
#include <wx/log.h>

namespace talvix::host {

class ClientLog : public wxLog {
public:
    ClientLog() = default;
    /// Says how many lines of the last second were left out.
    ~ClientLog() override;

    /// Longest text written of one line; the rest is cut.
    static constexpr size_t kMaxLineChars = 1000;
    /// Lines written in one second at most; the others are counted, and the
    /// count written once the next second begins.
    static constexpr int kMaxLinesPerSecond = 50;

    /// The line as written: a level, the text with control characters
    /// replaced (a text cannot forge lines of its own) and cut to its bound.
    static wxString Format(wxLogLevel level, const wxString& text);

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    void Write(const wxString& line);

    std::chrono::steady_clock::time_point m_second{};
    int m_linesThisSecond = 0;
    size_t m_dropped = 0;
};

/// The application's traits with the client's log as the target wx makes
/// whenever it needs one (wx resets the target while it starts).
class ClientLogTraits : public wxGUIAppTraits {
public:
    wxLog* CreateLogTarget() override;
};

}  // namespace talvix::host
