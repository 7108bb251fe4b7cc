/*
 * Turns wx log records into bounded lines on standard error and limits how many come out per
 * second. DoLogRecord decides whether a record is written or merely counted, Format builds the
 * line and Write sends it out. The counters are plain members without a lock, which relies on
 * records arriving on one thread.
 */
#include "ClientLog.h"

#include <cstdio>

namespace talvix::host {

namespace {

const char* LevelName(wxLogLevel level) {
    switch (level) {
        case wxLOG_FatalError:
            return "fatal";
        case wxLOG_Error:
            return "error";
        case wxLOG_Warning:
            return "warning";
        default:
            return "info";
    }
}

}  // namespace

wxString ClientLog::Format(wxLogLevel level, const wxString& text) {
    wxString line = wxString("talvix: ") + LevelName(level) + ": ";
    size_t count = 0;
    for (auto it = text.begin(); it != text.end() && count < kMaxLineChars; ++it, ++count) {
        const wxUniChar c = *it;
        const wxUint32 code = c.GetValue();
        line += code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0) ? wxUniChar(' ') : c;
    }
    // With 1200 characters of text, 1000 are copied and " [200 more characters]" is added.
    if (count < text.length()) line += wxString::Format(" [%zu more characters]", text.length() - count);
    return line;
}

ClientLog::~ClientLog() {
    // When no later line came to report the count, it is reported here.
    if (m_dropped > 0) Write(wxString::Format("talvix: warning: %zu log lines left out", m_dropped));
}

void ClientLog::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) {
    // Called on the GUI thread only: wx keeps other threads' lines until it flushes them there.
    const auto now = std::chrono::steady_clock::now();
    // The second runs from the line that opened it. If 70 lines fall into it, 50 are written and
    // 20 counted, and the count goes out just before the next line that arrives after it.
    if (now - m_second >= std::chrono::seconds(1)) {
        if (m_dropped > 0) Write(wxString::Format("talvix: warning: %zu log lines left out", m_dropped));
        m_second = now;
        m_linesThisSecond = 0;
        m_dropped = 0;
    }
    if (m_linesThisSecond >= kMaxLinesPerSecond) {
        ++m_dropped;
        return;
    }
    ++m_linesThisSecond;
    Write(Format(level, msg));
}

void ClientLog::Write(const wxString& line) {
    const wxScopedCharBuffer utf8 = line.utf8_str();
    std::fprintf(stderr, "%s\n", utf8.data());
    std::fflush(stderr);
}

wxLog* ClientLogTraits::CreateLogTarget() {
    // wx owns the target and deletes it when the application ends.
    return new ClientLog;
}

}  // namespace talvix::host
